#include "browser/HungPageGuard.h"

#include "forms/Dispatch.h"

#include <glibmm/main.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace browser {
namespace {

// A `javascript:` address runs in the page on show and loads nothing: it is
// taken up when the page runs it, and an alert it shows is its own.
bool RunsInPlace(const UserNavigation& navigation)
{
    constexpr std::string_view scheme = "javascript:";
    return navigation.kind == UserNavigation::Kind::Load &&
           g_ascii_strncasecmp(navigation.uri.c_str(), scheme.data(), scheme.size()) == 0;
}

std::string CurrentUri(WebKitWebView* view)
{
    const gchar* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

// Bounded: the address may be megabytes long.
bool HasLongAddress(WebKitWebView* view)
{
    const gchar* uri = webkit_web_view_get_uri(view);
    return uri && strnlen(uri, HungPageGuard::kLongAddress + 1) > HungPageGuard::kLongAddress;
}

std::string_view WithoutFragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

bool LoadsAddress(const UserNavigation& navigation) { return navigation.kind == UserNavigation::Kind::Load; }

// The channel being left is silenced by pausing what plays in it, not by
// the engine's page mute: that becomes its sound stream's mute, which the
// sound server (WirePlumber's or PulseAudio's stream restore) keeps for the
// stream's kind and gives every later film or radio stream, of any program.
// The scripts run in a world of the program's own, whose globals the page
// does not see: it holds the media it paused, to be played again when the
// page stays on show (a download, a move within the page, a page kept aside
// and gone back to). The page's own mute and volume stay as the page set
// them. Same-origin frames are reached; another origin's frame is not.
constexpr const char* kSilenceWorld = "korvane-channel-left";
constexpr const char* kPauseMedia = R"((() => {
    const held = self.held || (self.held = []);
    const pause = (doc) => {
        for (const media of doc.querySelectorAll('audio, video'))
            if (!media.paused) { media.pause(); held.push(media); }
        for (const frame of doc.querySelectorAll('iframe, frame')) {
            let inner = null;
            try { inner = frame.contentDocument; } catch (e) {}
            if (inner) pause(inner);
        }
    };
    pause(document);
})())";
constexpr const char* kPlayHeldMedia = R"((() => {
    for (const media of self.held || []) media.play().catch(() => {});
    self.held = [];
})())";

void RunInSilenceWorld(WebKitWebView* view, const char* script)
{
    webkit_web_view_evaluate_javascript(view, script, -1, kSilenceWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

HungPageGuard::HungPageGuard(WebKitWebView* view) : view_(view) {}

HungPageGuard::~HungPageGuard()
{
    g_cancellable_cancel(questions_.get());
    CloseDialog();
}

void HungPageGuard::Request(const UserNavigation& navigation)
{
    // The answers to questions sent for an earlier request say nothing of
    // this one.
    g_cancellable_cancel(questions_.get());
    questions_.reset(g_cancellable_new());
    restarted_ = false;
    started_ = false;
    decided_ = false;
    responseTaken_ = false;
    responseShown_ = false;
    answers_ = 0;
    restart_.Cancel();
    deadline_.Cancel();
    askAgain_.Cancel();
    network_.Cancel();
    CloseDialog();
    const bool inPlace = RunsInPlace(navigation);
    if (inPlace) {
        pending_.reset();
        leaving_.reset();
    } else {
        pending_ = navigation;
        leaving_ = navigation;
        // The channel being left falls silent at once, as a television's
        // does, not when the next page arrives.
        RunInSilenceWorld(view_, kPauseMedia);
    }
    // A web process still starting has no network process of its own yet.
    if (!inPlace && pageShown_) network_.Ask([this] { NetworkSilent(); });
    if (!inPlace && (!webkit_web_view_get_is_web_process_responsive(view_) || HasLongAddress(view_))) {
        Restart();
        return;
    }
    const std::string before = CurrentUri(view_);
    CarryOut(navigation, UserNavigation::Process::Same);
    requestedUri_.clear();
    withinPage_ = !LoadsAddress(navigation);  // a step may stay within the page
    if (LoadsAddress(navigation)) {
        requestedUri_ = CurrentUri(view_);
        withinPage_ = !before.empty() && requestedUri_.find('#') != std::string::npos &&
                      WithoutFragment(before) == WithoutFragment(requestedUri_);
    }
    if (leaving_) AskForAnswer();
}

bool HungPageGuard::OwnLoad() const
{
    // The engine names the load's address only after it reports the start
    // (until then the address is the request's, or the page's on show):
    // the request's own decision, met before, tells. A load of the page's
    // decided before the request starts under the request's address.
    return decided_ || !LoadsAddress(*leaving_);
}

HungPageGuard::Resumed HungPageGuard::ResumePending()
{
    CloseDialog();
    if (!leaving_) return Resumed::NothingHeld;
    if (restarted_) {
        Arrived();
        return Resumed::DiedAgain;
    }
    restart_.Cancel();
    deadline_.Cancel();
    askAgain_.Cancel();
    restarted_ = true;
    started_ = false;
    decided_ = false;
    pending_ = leaving_;
    CarryOut(*leaving_, UserNavigation::Process::Fresh);
    if (LoadsAddress(*leaving_)) requestedUri_ = CurrentUri(view_);
    return Resumed::Yes;
}

void HungPageGuard::CarryOut(const UserNavigation& navigation, UserNavigation::Process process)
{
    carryingOut_ = true;
    navigation.CarryOut(view_, process);
    carryingOut_ = false;
}

void HungPageGuard::AskForAnswer()
{
    // A web process still starting has no page that could hold the request.
    // Between the start of the viewer's load and its response the web
    // process waits on the network, and may wait on the engine's other
    // processes (a response becoming a download): not asked then.
    if (!pageShown_ || deadline_.Pending() || (started_ && !responseShown_)) return;
    webkit_web_view_evaluate_javascript(
        view_, "0", -1, nullptr, nullptr, questions_.get(),
        [](GObject* view, GAsyncResult* result, gpointer guard) {
            GError* error = nullptr;
            if (JSCValue* value =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
                g_object_unref(value);
            const core::GLibPtr<GError> failed(error);
            // Cancelled (asked for an earlier request, or the guard has
            // gone), nothing is touched; unanswered (the process ended), it
            // is no answer.
            if (failed) return;
            forms::Dispatch([&] { static_cast<HungPageGuard*>(guard)->Answered(); });
        },
        this);
    deadline_.After(kAnswerWithin, [this] {
        // Time is up; an answer that came meanwhile, while this process was
        // busy itself, is taken in before the verdict.
        deadline_.Later([this] {
            if ((pending_ || leaving_) && !restarted_) Restart();
        });
    });
}

void HungPageGuard::Answered()
{
    deadline_.Cancel();
    ++answers_;
    TakenUp();
    if (!leaving_) return;
    // Two answers in, with no load started nor under way: the web process
    // handles a request, and starts its load, before the questions sent
    // behind it. A move within the page is then done; any other request was
    // cut short by the page before it began.
    if (answers_ >= 2 && !started_ && !webkit_web_view_is_loading(view_)) {
        if (withinPage_ || restarted_)
            Arrived();
        else
            RestartSoon();
        return;
    }
    // A question asked meanwhile (the response shown) has its own answer:
    // one timer only, so that none outlives the guard.
    askAgain_.After(kAskEvery, [this] { AskForAnswer(); });
}

void HungPageGuard::TakenUp() { pending_.reset(); }

void HungPageGuard::Arrived()
{
    TakenUp();
    leaving_.reset();
    network_.Cancel();
    restart_.Cancel();
    deadline_.Cancel();
    askAgain_.Cancel();
    takenCheck_.Cancel();
    RunInSilenceWorld(view_, kPlayHeldMedia);
    if (arrived_) arrived_();
}

void HungPageGuard::LoadChanged(WebKitLoadEvent event)
{
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // The engine has taken up the request: the page that held it has
        // gone, or is about to. A load of the page's own in its place (it
        // moved itself elsewhere first) is the page holding the viewer.
        if (leaving_ && !started_ && OwnLoad()) started_ = true;
        TakenUp();
        CloseDialog();
        break;
    case WEBKIT_LOAD_COMMITTED:
        pageShown_ = true;
        // Only a load started since the request is the viewer's: one cut
        // short by it may still commit or end before it starts.
        if (started_) Arrived();
        break;
    case WEBKIT_LOAD_FINISHED:
        if (started_ && !restart_.Pending()) Arrived();
        break;
    default:
        break;
    }
}

bool HungPageGuard::LoadFailed(WebKitLoadEvent, const gchar* uri, GError* error)
{
    // The viewer's load, once started, is cut short only by the page being
    // left: its `window.stop()`, or a load of its own that takes the frame
    // (even one that ends in nothing, a 204). An earlier request of the
    // viewer's that the newer one cut short fails under its own address;
    // a response of the viewer's that is not shown (a download, or
    // refused) ends the request too, and that is no hold.
    if (leaving_ && started_ && !restarted_ && !responseTaken_ && uri && requestedUri_ == uri &&
        (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)))
        RestartSoon();
    return false;  // the pane decides what shows
}

bool HungPageGuard::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return NavigationAsked(decision);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE && leaving_ && started_ &&
        webkit_response_policy_decision_is_main_frame_main_resource(
            WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        responseTaken_ = true;  // until it reaches the engine's own handler
        // Taken by another watcher, it goes no further: the page on show
        // stays, as a download begins or the response is refused.
        if (!takenCheck_.Pending())
            takenCheck_.Later([this] {
                if (responseTaken_) Arrived();
            });
    }
    return false;
}

bool HungPageGuard::NavigationAsked(WebKitPolicyDecision* decision)
{
    if (!leaving_ || !LoadsAddress(*leaving_)) return false;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && requestedUri_ == uri) {
        decided_ = true;
        return false;
    }
    if (!pageShown_) return false;  // no page yet that could move itself
    if (started_ && webkit_navigation_action_is_redirect(action)) return false;  // the viewer's, moved on
    // While the viewer's page is on its way, the page being left goes
    // nowhere of its own: a move of its would cut the viewer's load short
    // (an earlier request of the viewer's, replaced, goes no further either).
    webkit_policy_decision_ignore(decision);
    // A move the page starts after the viewer's was decided, before it
    // began, has already dropped the viewer's, with no failure to say so.
    if (decided_ && !started_ && !restarted_) RestartSoon();
    return true;
}

bool HungPageGuard::ResponseShown(WebKitPolicyDecision*, WebKitPolicyDecisionType type)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE || !responseTaken_) return false;
    // The viewer's page commits next, once the page being left has gone:
    // asked again until then. Not at once: the commit comes within
    // milliseconds and ends the asking, while a question sent now reaches
    // the web process as it takes the page in and held every channel
    // switch up by a third of its time.
    responseTaken_ = false;
    responseShown_ = true;
    askAgain_.After(kAskEvery, [this] { AskForAnswer(); });
    return false;
}

void HungPageGuard::UriChanged()
{
    // The engine names the address it was asked for at once, inside the
    // request; any later change is the engine's report of a move (within the
    // page, or the start of a load): taken up.
    if (carryingOut_) return;
    TakenUp();
    // A move within the page is the whole of the request.
    if (leaving_ && withinPage_ && !started_ && !webkit_web_view_is_loading(view_)) Arrived();
}

void HungPageGuard::Terminated(WebKitWebProcessTerminationReason)
{
    // The next web process starts with no page until one commits.
    pageShown_ = false;
    deadline_.Cancel();
    askAgain_.Cancel();
}

void HungPageGuard::ResponsivenessChanged()
{
    if ((pending_ || leaving_) && !restarted_ && !webkit_web_view_get_is_web_process_responsive(view_))
        RestartSoon();
}

bool HungPageGuard::ScriptDialog(WebKitScriptDialog* dialog)
{
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return true;
    }
    // A dialog after a move within the page, or after a request that started
    // no load, is the page's own answer to it (a handler of the fragment it
    // moved to), even when it comes before the web process answered: the
    // request is done. A page that then holds on meets the deadline.
    const bool pagesOwn = leaving_ && withinPage_ && !started_;
    if (!pagesOwn && (pending_ || (leaving_ && started_)) && !restarted_) {
        // The user has asked to move on and the page asks again: it is in
        // the way. Answered at once (cancel), unseen.
        RestartSoon();
        return true;
    }
    if (leaving_ && !started_) Arrived();
    CloseDialog();
    dialog_ = webkit_script_dialog_ref(dialog);
    return false;  // the engine shows it
}

void HungPageGuard::CloseDialog()
{
    if (!dialog_) return;
    webkit_script_dialog_close(dialog_);
    webkit_script_dialog_unref(dialog_);
    dialog_ = nullptr;
    // Closing answers the page but leaves the engine's box over the view
    // (a child of its own type); it goes as when its button is pressed.
    std::vector<GtkWidget*> boxes;
    gtk_container_forall(
        GTK_CONTAINER(view_),
        [](GtkWidget* child, gpointer found) {
            if (g_strcmp0(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl") == 0)
                static_cast<std::vector<GtkWidget*>*>(found)->push_back(child);
        },
        &boxes);
    for (GtkWidget* box : boxes) gtk_widget_destroy(box);
}

void HungPageGuard::RestartSoon()
{
    if (restart_.Pending()) return;
    restart_.Later([this] { Restart(); });
}

void HungPageGuard::Restart()
{
    restart_.Cancel();
    deadline_.Cancel();
    askAgain_.Cancel();
    CloseDialog();
    const std::optional<UserNavigation> navigation = leaving_;
    webkit_web_view_terminate_web_process(view_);
    if (navigation) {
        pending_ = navigation;
        leaving_ = navigation;
        restarted_ = true;
        started_ = false;
        decided_ = false;
        responseTaken_ = false;
        responseShown_ = false;
        CarryOut(*navigation, UserNavigation::Process::Fresh);
        if (LoadsAddress(*navigation)) requestedUri_ = CurrentUri(view_);
    }
}

void HungPageGuard::NetworkSilent()
{
    if (!leaving_) return;
    EndNetworkProcess();
    Restart();
}

}  // namespace browser
