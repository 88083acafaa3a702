#pragma once

#include "support/LocalServer.h"
#include "support/PageScript.h"
#include "support/Pump.h"
#include "support/TempDir.h"

#include "app/EngineEnvironment.h"
#include "browser/EngineContext.h"
#include "browser/WebKitPane.h"
#include "browser/WebKitPaneProbe.h"
#include "core/CodePage.h"
#include "forms/TForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The real web pane alone in a window, against a server on 127.0.0.1;
// counts its completions and notes the location at each. The engine is set
// up as the program sets it up, or with the settings a test gives.
class PaneTest : public ::testing::Test {
protected:
    LocalServer server;
    forms::TForm form{nullptr, {"Pane", {0, 0, 800, 600}}};
    browser::WebKitPane pane;
    browser::WebKitPaneProbe probe{pane};
    int completions = 0;
    std::vector<std::string> reported;  // the location at each completion

    PaneTest() : PaneTest(EngineSettingsFromEnvironment()) {}
    explicit PaneTest(browser::EngineSettings settings)
        : pane(form.Client(), {0, 0, 800, 600}, 0,
               std::make_shared<browser::EngineContext>(std::move(settings)))
    {
        pane.OnDownloadComplete = [this](forms::TObject*) {
            ++completions;
            reported.push_back(Location());
        };
        form.Show();
    }

    std::string Location() { return core::WideToUtf8(pane.LocationURL()); }
    void Open(const std::string& url) { pane.Navigate(core::Utf8ToWide(url)); }

    // Runs `script` in the page (see EvaluateInPage).
    std::string Evaluate(const std::string& script) { return EvaluateInPage(probe.ViewMadeNow(), script); }

    // A sentinel: a round trip to the web process. What the page had sent
    // before (a load that finished, a location that changed) has arrived
    // when it is over.
    ::testing::AssertionResult RoundTrip()
    {
        if (Evaluate("'round trip'") != "round trip")
            return ::testing::AssertionFailure() << "no round trip to the page";
        return PumpUntilIdle();
    }

    // Waits for `count` more DownloadComplete events.
    ::testing::AssertionResult WaitForCompletion(int count = 1)
    {
        using namespace std::chrono_literals;
        const int target = completions + count;
        return PumpUntil([&] { return completions >= target; }, 20s,
                         std::to_string(count) + " more completion(s) after " + std::to_string(completions));
    }
};
