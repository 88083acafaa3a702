#pragma once

#include "browser/BrowserPane.h"
#include "browser/PageWatcher.h"
#include "browser/UserNavigation.h"
#include "forms/Connection.h"
#include "forms/OneShot.h"

#include <gtkmm/overlay.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace browser {

class DarkScreen;
class DownloadSaver;
class EngineContext;
class PaneNotice;

// The pane on WebKitGTK. The panes made with one EngineContext share its
// web context, whose website data (cookies included) lives in the
// settings' folders, with the web content sandboxed.
//
// The engine's part (the context, the view and what watches it) is made at
// the first main-loop turn after the pane is first on screen, so that the
// window appears without waiting for it; a navigation asked for before then
// waits for it, and the last one asked for wins.
class WebKitPane : public BrowserPane, private PageWatcher {
public:
    WebKitPane(forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder,
               std::shared_ptr<EngineContext> engine);
    ~WebKitPane() override;
    Gtk::Widget& Widget() override { return overlay_; }

    void Navigate(const std::u16string& url) override;
    void Tune(const std::u16string& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    std::u16string LocationURL() override;

    // The longest address the pane hands to the engine (bytes). The engine's
    // processes take time in step with the square of an address's length
    // (half a second at this one, six at 1 MiB), and one past about 2 MiB
    // they never load, saying nothing; no server takes one near this long.
    static constexpr std::size_t kLongestAddress = 256 * 1024;

private:
    friend class WebKitPaneProbe;  // what tests look at (WebKitPaneProbe.h)
    WebKitWebView* ViewMadeNow();
    DownloadSaver& DownloadsMadeNow();
    std::string Notice() const;
    bool OptionMenuShown() const;
    bool NavigationPending() const;
    bool Dark() const;
    const Gtk::Widget* OptionList() const;

    // The engine's signals, told after every watcher's (Engine).
    void LoadChanged(WebKitLoadEvent event) override;
    bool LoadFailed(WebKitLoadEvent event, const gchar* uri, GError* error) override;
    bool LoadFailedWithTlsErrors(const gchar* uri, GTlsCertificate* certificate,
                                 GTlsCertificateFlags errors) override;
    void UriChanged() override;
    void ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request) override;
    GtkWidget* Create(WebKitNavigationAction* action) override;
    bool PermissionRequested(WebKitPermissionRequest* request) override;
    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override;
    void RaiseDownloadComplete();
    // The page has come in but for its media, still streaming.
    void LoadedButMedia();
    // The view's element goes full screen or leaves it; the engine's own
    // handler then makes the window full screen or gives it back.
    bool EnterFullScreen() override;
    bool LeaveFullScreen() override;
    // The tuned request is done with: the dark between channels goes, unless
    // the program's own page is on its way in its place.
    void Arrived();
    // Shows the program's own page for `address` in place of the engine's.
    void ShowErrorPage(const std::string& address, const std::string& reason);
    // The first time the pane is on screen, the engine's part is made at the
    // next main-loop turn, and then the navigation held till then is loaded.
    void Mapped();
    void StartEngine();
    struct Engine;
    // The engine's part, made at the first call.
    Engine& EngineMadeNow();
    void Load(const std::u16string& url, bool tuned);
    // Carries out a navigation the viewer asked for.
    void Request(const UserNavigation& navigation);
    void LoadHeld();

    std::optional<UserNavigation> held_;
    forms::OneShot engineStart_;
    bool starting_ = false;  // the engine is there, its block on its way
    bool started_ = false;
    bool userInfoBlocked_ = false;                                // by the engine's block (UserInfoBlock.h)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for callbacks that may outlive it
    std::shared_ptr<EngineContext> context_;                      // goes after the engine's part

    // The view, with the dark between channels and the notice laid over it.
    Gtk::Overlay overlay_;
    std::unique_ptr<DarkScreen> dark_;
    std::unique_ptr<PaneNotice> notice_;
    std::unique_ptr<Engine> engine_;
    WebKitWebView* view_ = nullptr;  // the engine's, once there
    bool loading_ = false;
    bool superseded_ = false;                    // the load in progress was cancelled
    bool cancelledOnShow_ = false;               // ... after its page was on show
    bool reportedBeforeMedia_ = false;           // the load in progress has reported
    std::string mainRequest_;                    // the address the load in progress first asked for
    GTlsCertificateFlags refusedCertificate_{};  // of the load that is failing
    forms::Connection mapped_;                   // the overlay's; last, so that it ends first
};

// Makes panes that share `engine`.
BrowserPaneFactory WebKitPaneFactory(std::shared_ptr<EngineContext> engine);

}  // namespace browser
