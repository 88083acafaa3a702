#pragma once

#include <webkit2/webkit2.h>

namespace browser {

// What one watcher of a web view is told of the view's own signals, by the
// view's PageEvents, in the order the pane gives (WebKitPane::Engine). Each
// method runs inside the dispatch point; a watcher overrides only what it
// watches. A method that returns true has handled the signal: the watchers
// after it are not told, as with the engine's own signal (and an error in
// the method counts as false).
class PageWatcher {
public:
    virtual void LoadChanged(WebKitLoadEvent /*event*/) {}
    virtual bool LoadFailed(WebKitLoadEvent /*event*/, const gchar* /*uri*/, GError* /*error*/)
    {
        return false;
    }
    virtual bool LoadFailedWithTlsErrors(const gchar* /*uri*/, GTlsCertificate* /*certificate*/,
                                         GTlsCertificateFlags /*errors*/)
    {
        return false;
    }
    // notify::uri, notify::is-loading, notify::estimated-load-progress,
    // notify::is-web-process-responsive.
    virtual void UriChanged() {}
    virtual void LoadingChanged() {}
    virtual void ProgressChanged() {}
    virtual void ResponsivenessChanged() {}
    virtual bool DecidePolicy(WebKitPolicyDecision* /*decision*/, WebKitPolicyDecisionType /*type*/)
    {
        return false;
    }
    virtual void Terminated(WebKitWebProcessTerminationReason /*reason*/) {}
    virtual void ResourceLoadStarted(WebKitWebResource* /*resource*/, WebKitURIRequest* /*request*/) {}
    virtual bool ContextMenu(WebKitContextMenu* /*menu*/, GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/)
    {
        return false;
    }
    virtual bool ScriptDialog(WebKitScriptDialog* /*dialog*/) { return false; }
    // A page asks for a new window: a view to show it in, or none.
    virtual GtkWidget* Create(WebKitNavigationAction* /*action*/) { return nullptr; }
    virtual bool PermissionRequested(WebKitPermissionRequest* /*request*/) { return false; }
    virtual bool EnterFullScreen() { return false; }
    virtual bool LeaveFullScreen() { return false; }
    virtual bool Print(WebKitPrintOperation* /*operation*/) { return false; }
    virtual bool RunFileChooser(WebKitFileChooserRequest* /*request*/) { return false; }
    virtual bool RunColorChooser(WebKitColorChooserRequest* /*request*/) { return false; }
    virtual bool ShowOptionMenu(WebKitOptionMenu* /*menu*/, GdkEvent* /*event*/, GdkRectangle* /*rectangle*/)
    {
        return false;
    }

protected:
    PageWatcher() = default;
    ~PageWatcher() = default;
    PageWatcher(const PageWatcher&) = default;
    PageWatcher& operator=(const PageWatcher&) = default;
};

}  // namespace browser
