#pragma once

#include "support/LocalServer.h"
#include "support/UiTest.h"

#include "browser/WebKitPane.h"

// The windows with the real web engine in the pane and a server on 127.0.0.1.
class EngineWindowTest : public UiTest {
protected:
    LocalServer server;

    EngineWindowTest() { CreateBrowserPane = browser::WebKitPaneFactory(); }

    WebKitWebView* View() const { return static_cast<browser::WebKitPane&>(*Form1->CppWebBrowser1).View(); }

    // The engine's address; none ("") before the first load has started.
    std::string ViewUri() const
    {
        const gchar* uri = webkit_web_view_get_uri(View());
        return uri ? uri : "";
    }

    // Waits until the pane has finished loading `url`, and a moment more for
    // what follows the load.
    bool Loaded(const std::string& url)
    {
        const bool loaded = PumpUntil([&] { return !webkit_web_view_is_loading(View()) && ViewUri() == url; },
                                      std::chrono::seconds(20));
        Pump(std::chrono::milliseconds(200));
        return loaded;
    }
};
