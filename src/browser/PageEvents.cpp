/*
 * Receives a web view's signals and passes them on to a list of watchers, in the list's order. The
 * constructor ties signal names to methods of this object, and those methods wrap their arguments
 * in a lambda for one of two helpers. Tell runs the lambda for the whole list, for signals that
 * want no answer, while Ask stops at the first watcher that returns true and hands that answer
 * back to the engine. Create has a loop of its own because its answer is a widget.
 */
#include "browser/PageEvents.h"

#include "forms/Dispatch.h"
#include "forms/Signal.h"

#include <utility>

namespace browser {

// The vector holds plain pointers that are dereferenced unchecked, so none may be null. Its order
// is the precedence: an earlier watcher can keep an answered signal from a later one. It is filled
// before the first connection is made, so a handler finds the list complete.
PageEvents::PageEvents(WebKitWebView* view, std::vector<PageWatcher*> watchers)
    : watchers_(std::move(watchers))
{
    using forms::ConnectSignal;
    // The signal is named by a string, so the compiler cannot tell whether a method's parameters
    // fit it: a changed name or signature must be checked by hand against the engine's signal.
    connections_.push_back(ConnectSignal<&PageEvents::LoadChanged>(view, "load-changed", this));
    connections_.push_back(ConnectSignal<&PageEvents::LoadFailed>(view, "load-failed", this));
    connections_.push_back(
        ConnectSignal<&PageEvents::LoadFailedWithTlsErrors>(view, "load-failed-with-tls-errors", this));
    // The part after "notify::" limits the handler to changes of that one property.
    connections_.push_back(ConnectSignal<&PageEvents::UriChanged>(view, "notify::uri", this));
    connections_.push_back(ConnectSignal<&PageEvents::LoadingChanged>(view, "notify::is-loading", this));
    connections_.push_back(
        ConnectSignal<&PageEvents::ProgressChanged>(view, "notify::estimated-load-progress", this));
    connections_.push_back(
        ConnectSignal<&PageEvents::ResponsivenessChanged>(view, "notify::is-web-process-responsive", this));
    connections_.push_back(ConnectSignal<&PageEvents::DecidePolicy>(view, "decide-policy", this));
    connections_.push_back(ConnectSignal<&PageEvents::Terminated>(view, "web-process-terminated", this));
    connections_.push_back(
        ConnectSignal<&PageEvents::ResourceLoadStarted>(view, "resource-load-started", this));
    connections_.push_back(ConnectSignal<&PageEvents::ContextMenu>(view, "context-menu", this));
    connections_.push_back(ConnectSignal<&PageEvents::ScriptDialog>(view, "script-dialog", this));
    connections_.push_back(ConnectSignal<&PageEvents::Create>(view, "create", this));
    connections_.push_back(ConnectSignal<&PageEvents::PermissionRequested>(view, "permission-request", this));
    connections_.push_back(ConnectSignal<&PageEvents::EnterFullScreen>(view, "enter-fullscreen", this));
    connections_.push_back(ConnectSignal<&PageEvents::LeaveFullScreen>(view, "leave-fullscreen", this));
    connections_.push_back(ConnectSignal<&PageEvents::Print>(view, "print", this));
    connections_.push_back(ConnectSignal<&PageEvents::RunFileChooser>(view, "run-file-chooser", this));
    connections_.push_back(ConnectSignal<&PageEvents::RunColorChooser>(view, "run-color-chooser", this));
    connections_.push_back(ConnectSignal<&PageEvents::ShowOptionMenu>(view, "show-option-menu", this));
}

template <class Call>
void PageEvents::Tell(const Call& call)
{
    // Each in a dispatch of its own: an error in one leaves the next told.
    for (PageWatcher* watcher : watchers_) forms::Dispatch([&] { call(*watcher); });
}

// With three watchers of which the second returns true, the first is asked and declines, the
// second ends the loop with TRUE, and the third is not called.
template <class Call>
gboolean PageEvents::Ask(const Call& call)
{
    for (PageWatcher* watcher : watchers_) {
        // Starts as false for each watcher: if the call throws, the assignment is never reached
        // and the next watcher is asked.
        bool handled = false;
        forms::Dispatch([&] { handled = call(*watcher); });
        if (handled) return TRUE;
    }
    // Also the answer for an empty list; FALSE lets the engine go on with its default handling.
    return FALSE;
}

void PageEvents::LoadChanged(WebKitLoadEvent event)
{
    Tell([&](PageWatcher& watcher) { watcher.LoadChanged(event); });
}

gboolean PageEvents::LoadFailed(WebKitLoadEvent event, gchar* uri, GError* error)
{
    return Ask([&](PageWatcher& watcher) { return watcher.LoadFailed(event, uri, error); });
}

gboolean PageEvents::LoadFailedWithTlsErrors(gchar* uri, GTlsCertificate* certificate,
                                             GTlsCertificateFlags errors)
{
    return Ask(
        [&](PageWatcher& watcher) { return watcher.LoadFailedWithTlsErrors(uri, certificate, errors); });
}

// The property description is dropped: watchers get no value and read the current one from the
// view.
void PageEvents::UriChanged(GParamSpec*)
{
    Tell([](PageWatcher& watcher) { watcher.UriChanged(); });
}

void PageEvents::LoadingChanged(GParamSpec*)
{
    Tell([](PageWatcher& watcher) { watcher.LoadingChanged(); });
}

void PageEvents::ProgressChanged(GParamSpec*)
{
    Tell([](PageWatcher& watcher) { watcher.ProgressChanged(); });
}

void PageEvents::ResponsivenessChanged(GParamSpec*)
{
    Tell([](PageWatcher& watcher) { watcher.ResponsivenessChanged(); });
}

gboolean PageEvents::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    // A watcher that returns true takes over the decision and must settle it, at once or later; on
    // FALSE the engine applies its default.
    return Ask([&](PageWatcher& watcher) { return watcher.DecidePolicy(decision, type); });
}

void PageEvents::Terminated(WebKitWebProcessTerminationReason reason)
{
    Tell([&](PageWatcher& watcher) { watcher.Terminated(reason); });
}

void PageEvents::ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request)
{
    // Both objects are passed on without an added reference, so a watcher that keeps one past the
    // call must take its own.
    Tell([&](PageWatcher& watcher) { watcher.ResourceLoadStarted(resource, request); });
}

gboolean PageEvents::ContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit)
{
    // A watcher may change the menu and still return false; later watchers and the engine then get
    // the changed menu.
    return Ask([&](PageWatcher& watcher) { return watcher.ContextMenu(menu, event, hit); });
}

gboolean PageEvents::ScriptDialog(WebKitScriptDialog* dialog)
{
    return Ask([&](PageWatcher& watcher) { return watcher.ScriptDialog(dialog); });
}

GtkWidget* PageEvents::Create(WebKitNavigationAction* action)
{
    // The first view given wins, as with the engine's signal.
    for (PageWatcher* watcher : watchers_) {
        // Null again for each watcher, so one that throws counts as giving no view. If none gives
        // one, null goes back and the page gets no new window.
        GtkWidget* created = nullptr;
        forms::Dispatch([&] { created = watcher->Create(action); });
        if (created) return created;
    }
    return nullptr;
}

gboolean PageEvents::PermissionRequested(WebKitPermissionRequest* request)
{
    return Ask([&](PageWatcher& watcher) { return watcher.PermissionRequested(request); });
}

gboolean PageEvents::EnterFullScreen()
{
    return Ask([](PageWatcher& watcher) { return watcher.EnterFullScreen(); });
}

gboolean PageEvents::LeaveFullScreen()
{
    return Ask([](PageWatcher& watcher) { return watcher.LeaveFullScreen(); });
}

gboolean PageEvents::Print(WebKitPrintOperation* operation)
{
    return Ask([&](PageWatcher& watcher) { return watcher.Print(operation); });
}

gboolean PageEvents::RunFileChooser(WebKitFileChooserRequest* request)
{
    return Ask([&](PageWatcher& watcher) { return watcher.RunFileChooser(request); });
}

gboolean PageEvents::RunColorChooser(WebKitColorChooserRequest* request)
{
    return Ask([&](PageWatcher& watcher) { return watcher.RunColorChooser(request); });
}

gboolean PageEvents::ShowOptionMenu(WebKitOptionMenu* menu, GdkEvent* event, GdkRectangle* rectangle)
{
    // On TRUE the engine leaves out its own list, so the watcher that took the menu has to show it
    // and close it.
    return Ask([&](PageWatcher& watcher) { return watcher.ShowOptionMenu(menu, event, rectangle); });
}

}  // namespace browser
