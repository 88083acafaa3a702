#include "forms/Application.h"
#include "support/ManagedDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// The main of window tests that need a window manager: the application opens
// a virtual X server of the test's own, managed by the window manager
// KORVANE_WINDOW_MANAGER names (openbox by default), as the program opens the
// user's display. Listing the tests needs no display.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    int result = 1;
    {
        ManagedDisplay display;
        if (display.Name().empty()) {
            std::fprintf(stderr, "no virtual X server with a window manager could be started\n");
            return 1;
        }
        setenv("DISPLAY", display.Name().c_str(), 1);
        char name[] = "korvane";
        char* args[] = {name, nullptr};
        int count = 1;
        char** vector = args;
        forms::Application->Initialize(count, vector);
        result = RUN_ALL_TESTS();
        std::fflush(nullptr);
    }
    // The display is gone: leave without the toolkit's clean-up talking to it.
    _exit(result);
}
