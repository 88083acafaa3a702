#pragma once

#include "browser/NetworkProcessCheck.h"
#include "browser/PageWatcher.h"
#include "browser/UserNavigation.h"
#include "core/GLibPtr.h"
#include "forms/OneShot.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace browser {

// Keeps a page from trapping the user: a request of the viewer's is the last
// word, whatever the page being left does.
//
// A page whose script never ends, or that shows alert after alert, holds its
// web process, and no navigation gets through to it. A request the user
// makes is therefore kept until the engine takes it up: a load starts, the
// address changes within the page, or the web process answers a question
// sent right behind the request (so that a typed `javascript:` address or an
// unchanged fragment counts too).
//
// Until the page asked for has committed, the page being left may still
// hold it: it may stop the load (`window.stop()`), start loads of its own
// that cut the viewer's short, spin in its unload handlers, or be busy
// laying itself out. Meanwhile what plays in the page is paused (and played
// again if the page stays on show), and the web process is asked again and
// again whether it answers.
//
// If the web process has not answered within kAnswerWithin, finds itself
// unresponsive, cuts the viewer's load short, or the old page puts up yet
// another script dialog meanwhile, that process is ended and the request
// carried out in a fresh one, once. A page whose address is longer than
// kLongAddress is left the same way at once: the history API lets a page give
// itself an address of megabytes, and leaving it in its own process costs
// the engine time in each of its processes, in step with that length. A
// dialog on show when the user moves on
// is closed, and a page never asks whether the user really wants to leave
// it.
//
// The engine's network process may hold the request too (stopped, or
// hung): it is asked a question of its own behind each request
// (NetworkProcessCheck), and if it has not answered within its bound it is
// ended and the request carried out in a fresh web process, which the
// engine connects to a new network process.
//
// The guard watches the view's decisions before any other watcher, so it
// comes first among the view's watchers, and its ShownResponses after them.
class HungPageGuard : public PageWatcher {
public:
    explicit HungPageGuard(WebKitWebView* view);
    ~HungPageGuard();
    HungPageGuard(const HungPageGuard&) = delete;
    HungPageGuard& operator=(const HungPageGuard&) = delete;

    // The watch of the responses that reach the engine: told after the
    // view's other watchers, which may take a response first.
    PageWatcher& ShownResponses() { return shownResponses_; }

    void Request(const UserNavigation& navigation);
    // The web process has gone: carries out the request it held, if any,
    // in a fresh one. A request that was already carried out afresh and
    // whose process went too, before its page came, is not carried out
    // again: it is what ends them (a server that sends it to a local file,
    // for which the engine ends the process that asks), and is dropped.
    enum class Resumed { Yes, NothingHeld, DiedAgain };
    Resumed ResumePending();
    // A request not yet taken up by the engine.
    bool Pending() const { return pending_.has_value(); }
    // The viewer has asked for a page whose load has not begun: a load that
    // ends now is an earlier one, and no longer what the viewer is shown.
    bool AwaitingOwnLoad() const { return leaving_ && !started_ && !withinPage_; }
    // The viewer's request is on its way: from the request until its page
    // commits, it moves within the page on show, or its load ends.
    bool Leaving() const { return leaving_.has_value(); }
    // Told each time a request ends so (not inside the request itself).
    void OnArrived(std::function<void()> arrived) { arrived_ = std::move(arrived); }

    // How long a web process may take to answer behind a request before it
    // counts as hung.
    static constexpr std::chrono::milliseconds kAnswerWithin{300};
    // How often the web process is asked while the viewer's page loads.
    static constexpr std::chrono::milliseconds kAskEvery{100};
    // The longest address of the page on show that is left in its own web
    // process (bytes); far above any address a person would use.
    static constexpr std::size_t kLongAddress = 64 * 1024;

private:
    struct ShownResponseWatch : PageWatcher {
        HungPageGuard& guard;
        explicit ShownResponseWatch(HungPageGuard& owner) : guard(owner) {}
        bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override
        {
            return guard.ResponseShown(decision, type);
        }
    };

    void LoadChanged(WebKitLoadEvent event) override;
    bool LoadFailed(WebKitLoadEvent event, const gchar* uri, GError* error) override;
    // The viewer's page has answered: a response to be shown, or one that
    // another watcher of the view takes (a download, or refused).
    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override;
    bool ResponseShown(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    // A navigation asked of the engine while the viewer's page is on its
    // way: the viewer's own, or one of the page being left, refused.
    bool NavigationAsked(WebKitPolicyDecision* decision);
    void UriChanged() override;
    void Terminated(WebKitWebProcessTerminationReason reason) override;
    void ResponsivenessChanged() override;
    bool ScriptDialog(WebKitScriptDialog* dialog) override;
    void CloseDialog();
    void CarryOut(const UserNavigation& navigation, UserNavigation::Process process);
    // Sends a question to the web process and starts the clock on it.
    void AskForAnswer();
    void Answered();
    void TakenUp();
    // The viewer's page has committed, or its load has ended without one:
    // the page being left can hold it no more.
    void Arrived();
    // Whether a load that starts now is the request's own, not one of the
    // page being left that cut it short before it began.
    bool OwnLoad() const;
    // Ends the web process and carries out the viewer's request anew; soon,
    // not inside the engine's signal. Once a request.
    void RestartSoon();
    void Restart();
    // The network process has not answered the question sent behind the
    // request.
    void NetworkSilent();

    WebKitWebView* view_;
    ShownResponseWatch shownResponses_{*this};
    std::optional<UserNavigation> pending_;
    // The viewer's request, from the request until its page commits or its
    // load ends: what is carried out anew if the page being left holds it.
    std::optional<UserNavigation> leaving_;
    // The address the engine took the request for, and whether it is a move
    // within the page on show; empty for a step or reload.
    std::string requestedUri_;
    bool withinPage_ = false;
    bool decided_ = false;        // the request's navigation has passed the engine's decision
    bool started_ = false;        // the request's load has started
    bool responseTaken_ = false;  // its response is not to be shown
    bool responseShown_ = false;  // its response is on its way to the page
    int answers_ = 0;             // questions answered since the request
    bool restarted_ = false;      // the request has had its fresh process
    bool carryingOut_ = false;
    bool pageShown_ = false;                // a page has committed in the current web process
    WebKitScriptDialog* dialog_ = nullptr;  // one reference, while on show
    std::function<void()> arrived_;
    forms::OneShot restart_;
    forms::OneShot deadline_;
    forms::OneShot askAgain_;
    forms::OneShot takenCheck_;
    NetworkProcessCheck network_{view_};
    // The questions sent for the request: cancelled by the next request and
    // by the guard's end, so that a late answer is dropped unread.
    core::GLibPtr<GCancellable> questions_{g_cancellable_new()};
};

}  // namespace browser
