#pragma once

#include "browser/PageWatcher.h"
#include "forms/Connection.h"

#include <webkit2/webkit2.h>

#include <vector>

namespace browser {

// The one listener to a web view's own signals: it connects once to each and
// tells the watchers, in the order given, each inside the dispatch point. A
// signal that asks whether it was handled (a decision, a menu, a dialog, a
// load that failed) goes no further than the first watcher that says so,
// as the engine's signals do: a later watcher never sees what an earlier one
// took. The watchers must outlive it; it ends its connections when it goes.
//
// The view's input events (focus, keys, the mouse) and the signals of other
// objects (a download, a resource, a dialog) are not the page's: the
// watchers that need them connect to them themselves.
class PageEvents {
public:
    PageEvents(WebKitWebView* view, std::vector<PageWatcher*> watchers);
    PageEvents(const PageEvents&) = delete;
    PageEvents& operator=(const PageEvents&) = delete;

private:
    // Tells each watcher in turn.
    template <class Call>
    void Tell(const Call& call);
    // Asks each watcher in turn until one has handled it.
    template <class Call>
    gboolean Ask(const Call& call);

    void LoadChanged(WebKitLoadEvent event);
    gboolean LoadFailed(WebKitLoadEvent event, gchar* uri, GError* error);
    gboolean LoadFailedWithTlsErrors(gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
    void UriChanged(GParamSpec* property);
    void LoadingChanged(GParamSpec* property);
    void ProgressChanged(GParamSpec* property);
    void ResponsivenessChanged(GParamSpec* property);
    gboolean DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void Terminated(WebKitWebProcessTerminationReason reason);
    void ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request);
    gboolean ContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit);
    gboolean ScriptDialog(WebKitScriptDialog* dialog);
    GtkWidget* Create(WebKitNavigationAction* action);
    gboolean PermissionRequested(WebKitPermissionRequest* request);
    gboolean EnterFullScreen();
    gboolean LeaveFullScreen();
    gboolean Print(WebKitPrintOperation* operation);
    gboolean RunFileChooser(WebKitFileChooserRequest* request);
    gboolean RunColorChooser(WebKitColorChooserRequest* request);
    gboolean ShowOptionMenu(WebKitOptionMenu* menu, GdkEvent* event, GdkRectangle* rectangle);

    std::vector<PageWatcher*> watchers_;
    std::vector<forms::Connection> connections_;  // last: they end first
};

}  // namespace browser
