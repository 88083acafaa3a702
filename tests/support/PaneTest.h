#pragma once

#include "support/LocalServer.h"
#include "support/UiTest.h"

#include "browser/WebKitPane.h"
#include "core/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The real web pane alone in a window, against a server on 127.0.0.1;
// counts its completions and notes the location at each.
class PaneTest : public ::testing::Test {
protected:
    LocalServer server;
    forms::TForm form{nullptr, {"Pane", {0, 0, 800, 600}}};
    browser::WebKitPane pane{form.Client(), {0, 0, 800, 600}, 0};
    int completions = 0;
    std::vector<std::string> reported;  // the location at each completion

    PaneTest()
    {
        pane.OnDownloadComplete = [this](forms::TObject*) {
            ++completions;
            reported.push_back(Location());
        };
        form.Show();
    }

    std::string Location() { return core::WideToUtf8(pane.LocationURL()); }
    void Open(const std::string& url) { pane.Navigate(core::Utf8ToWide(url)); }

    // Waits for the next DownloadComplete and lets stray extra ones show up.
    bool WaitForCompletion(int count = 1)
    {
        using namespace std::chrono_literals;
        const int target = completions + count;
        const bool arrived = PumpUntil([&] { return completions >= target; }, 20s);
        Pump(200ms);
        return arrived;
    }
};
