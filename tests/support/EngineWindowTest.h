#pragma once

#include "support/LocalServer.h"
#include "support/PageScript.h"
#include "support/ScreenInput.h"
#include "support/UiTest.h"

#include "app/EngineEnvironment.h"
#include "browser/EngineContext.h"
#include "browser/WebKitPane.h"
#include "browser/WebKitPaneProbe.h"

// The windows with the real web engine in the pane, set up as the program
// sets it up, and a server on 127.0.0.1.
class EngineWindowTest : public UiTest {
protected:
    LocalServer server;

    EngineWindowTest()
    {
        MakePanesWith(browser::WebKitPaneFactory(
            std::make_shared<browser::EngineContext>(EngineSettingsFromEnvironment())));
    }

    browser::WebKitPane& Pane() const { return static_cast<browser::WebKitPane&>(MainPane()); }
    browser::WebKitPaneProbe Probe() const { return browser::WebKitPaneProbe(Pane()); }
    WebKitWebView* View() const { return Probe().ViewMadeNow(); }

    // The engine's address; none ("") before the first load has started.
    std::string ViewUri() const
    {
        const gchar* uri = webkit_web_view_get_uri(View());
        return uri ? uri : "";
    }

    // Runs `script` in the page on show (see EvaluateInPage).
    std::string Evaluate(const std::string& script) const { return EvaluateInPage(View(), script); }

    // Waits until the pane has finished loading `url`.
    ::testing::AssertionResult Loaded(const std::string& url)
    {
        return PumpUntil([&] { return !webkit_web_view_is_loading(View()) && ViewUri() == url; },
                         std::chrono::seconds(20), "the pane to finish loading " + url);
    }

    // Starts the windows and opens `html` (served as /page) with "Go", as a
    // person would; channel 01 is a plain page, /next.
    void ShowPage(const std::string& html)
    {
        server.Page("/page", html);
        server.Page("/next", "<title>next</title>");
        WriteBytes("urls.txt", "2\r\n" + server.Url("/page") + "\r\n" + server.Url("/next") + "\r\n");
        Start();
        MainForm().Show();
        ASSERT_TRUE(Loaded(StartAddress()));
        AddressBox().SetText(server.Url("/page"));
        Press("Go");
        ASSERT_TRUE(Loaded(server.Url("/page")));
    }

    // Presses the keypad's "1" as a person does; how long until the server
    // is asked for channel 01's page, /next (at most 20 s).
    std::chrono::steady_clock::duration PressChannelOne()
    {
        const int before = server.Requests("/next");
        const auto pressed = std::chrono::steady_clock::now();
        ScreenClick(Key("1").Widget().gobj(), 10, 8);
        PumpUntil([&] { return server.Requests("/next") > before; }, std::chrono::seconds(20),
                  "/next asked for");
        return std::chrono::steady_clock::now() - pressed;
    }
};
