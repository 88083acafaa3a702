#include "forms/Application.h"

#include <gtest/gtest.h>

// The window tiers' main: the application opens the display once for every
// test, as the program does. Listing the tests needs no display.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    char name[] = "korvane";
    char* args[] = {name, nullptr};
    int count = 1;
    char** vector = args;
    forms::Application->Initialize(count, vector);
    return RUN_ALL_TESTS();
}
