#pragma once

#include "browser/UserNavigation.h"

#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <optional>

namespace browser {

// Keeps a page from trapping the user. A page whose script never ends, or
// that shows alert after alert, holds its web process, and no navigation
// gets through to it. A request the user makes is therefore kept until the
// engine starts it; if meanwhile the engine finds the web process
// unresponsive, or the old page puts up yet another script dialog, that
// process is ended and the request carried out in a fresh one. A dialog on
// show when the user moves on is closed, and a page never asks whether the
// user really wants to leave it.
class HungPageGuard {
public:
    explicit HungPageGuard(WebKitWebView* view);
    ~HungPageGuard();
    HungPageGuard(const HungPageGuard&) = delete;
    HungPageGuard& operator=(const HungPageGuard&) = delete;

    void Request(const UserNavigation& navigation);
    // The web process has gone: carries out the request it held, if any,
    // in a fresh one.
    bool ResumePending();

private:
    void LoadChanged(WebKitLoadEvent event);
    void UriChanged(GParamSpec* property);
    void ResponsivenessChanged(GParamSpec* property);
    gboolean ScriptDialog(WebKitScriptDialog* dialog);
    void CloseDialog();
    // Ends the web process and carries out the pending request anew; soon,
    // not inside the engine's signal.
    void RestartSoon();
    void Restart();

    WebKitWebView* view_;
    std::optional<UserNavigation> pending_;
    WebKitScriptDialog* dialog_ = nullptr;  // one reference, while on show
    sigc::connection restart_;
};

}  // namespace browser
