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

    // Runs `script` in the page and gives its result as a string; empty
    // when it fails or takes too long.
    std::string Evaluate(const std::string& script)
    {
        using namespace std::chrono_literals;
        struct Result {
            bool done = false;
            std::string value;
        } result;
        webkit_web_view_evaluate_javascript(
            pane.View(), script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* async, gpointer data) {
                auto* result = static_cast<Result*>(data);
                if (JSCValue* value =
                        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, nullptr)) {
                    gchar* text = jsc_value_to_string(value);
                    result->value = text ? text : "";
                    g_free(text);
                    g_object_unref(value);
                }
                result->done = true;
            },
            &result);
        // The callback points at `result`: wait for it whatever happens.
        while (!result.done) PumpUntil([&] { return result.done; }, 20s);
        return result.value;
    }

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
