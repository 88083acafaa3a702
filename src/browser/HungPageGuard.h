#pragma once

#include "browser/UserNavigation.h"

#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <optional>

namespace browser {

// Keeps a page from trapping the user. A page whose script never ends, or
// that shows alert after alert, holds its web process, and no navigation
// gets through to it. A request the user makes is therefore kept until the
// engine takes it up: a load starts, the address changes within the page,
// or the web process answers a question sent right behind the request (so
// that a typed `javascript:` address or an unchanged fragment counts too).
// If the web process has not answered within kAnswerWithin, finds itself
// unresponsive, or the old page puts up yet another script dialog
// meanwhile, that process is ended and the request carried out in a fresh
// one, once. A dialog on show when the user moves on is closed, and a page
// never asks whether the user really wants to leave it.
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
    // A request not yet taken up by the engine.
    bool Pending() const { return pending_.has_value(); }

    // How long a web process may take to answer behind a request before it
    // counts as hung.
    static constexpr std::chrono::milliseconds kAnswerWithin{500};

private:
    void LoadChanged(WebKitLoadEvent event);
    void UriChanged(GParamSpec* property);
    void Terminated(WebKitWebProcessTerminationReason reason);
    void ResponsivenessChanged(GParamSpec* property);
    gboolean ScriptDialog(WebKitScriptDialog* dialog);
    void CloseDialog();
    void CarryOut(const UserNavigation& navigation, UserNavigation::Process process);
    // Sends the question behind the request and starts the clock on it.
    void AskForAnswer();
    void Answered(unsigned request);
    void TakenUp();
    // Ends the web process and carries out the pending request anew; soon,
    // not inside the engine's signal. Once a request.
    void RestartSoon();
    void Restart();

    WebKitWebView* view_;
    std::optional<UserNavigation> pending_;
    unsigned request_ = 0;    // counts requests, so that a late answer is known
    bool restarted_ = false;  // the pending request has had its fresh process
    bool carryingOut_ = false;
    bool pageShown_ = false;                // a page has committed in the current web process
    WebKitScriptDialog* dialog_ = nullptr;  // one reference, while on show
    sigc::connection restart_;
    sigc::connection deadline_;
    // Answers that arrive after the guard has gone find this expired.
    std::shared_ptr<HungPageGuard*> self_;
};

}  // namespace browser
