#include "browser/WebKitPane.h"

#include "browser/ContextMenuTrim.h"
#include "browser/CrashRecovery.h"
#include "browser/DarkScreen.h"
#include "browser/DocumentSizeLimit.h"
#include "browser/DownloadSaver.h"
#include "browser/EngineContext.h"
#include "browser/EngineDialogs.h"
#include "browser/FailureReason.h"
#include "browser/HungPageGuard.h"
#include "browser/MediaLoadWatch.h"
#include "browser/MemoryCeiling.h"
#include "browser/OptionMenu.h"
#include "browser/PageEvents.h"
#include "browser/PageTabStops.h"
#include "browser/PaneNotice.h"
#include "browser/ProgramErrorPage.h"
#include "browser/SameDocumentSteps.h"
#include "browser/StreamChannels.h"
#include "browser/UserInfoBlock.h"

#include "core/AddressFixup.h"
#include "core/CodePage.h"
#include "core/LineBreaks.h"
#include "core/PageAddress.h"
#include "forms/Exceptions.h"
#include "forms/GObjectPtr.h"
#include "forms/Messages.h"
#include "forms/Signal.h"

#include <glibmm/main.h>
#include <glibmm/wrap.h>

#include <utility>

namespace browser {
namespace {

// What an empty address shows: the engine's own blank page, which asks
// nothing of anyone.
constexpr const char* kBlankPage = "about:blank";

// A channel plays as a television does: its media starts on arrival, with
// sound (the engine's default lets only muted media start on its own).
WebKitWebsitePolicies* PlayOnArrival()
{
    return webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
}

}  // namespace

// The view and what works on it, made together once the pane is on screen.
struct WebKitPane::Engine {
    explicit Engine(WebKitPane& pane)
        : policies(PlayOnArrival()),
          view(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                            pane.context_->WebContextMadeNow(), "website-policies",
                                            policies.get(), nullptr))),
          widget(Glib::wrap(GTK_WIDGET(view))),
          guard(view),
          streams(view, errorPage),
          downloads(view, pane.context_->Settings().downloads, pane.overlay_, *pane.notice_,
                    [&pane](const std::string& address, const std::string& reason) {
                        pane.ShowErrorPage(address, reason);
                    }),
          recovery(view, guard,
                   [&pane](const std::string& address, const std::string& reason) {
                       pane.ShowErrorPage(address, reason);
                   }),
          options(view, pane.overlay_),
          dialogs(view),
          steps(view, [&pane] { pane.RaiseDownloadComplete(); }),
          media(view, [&pane] { pane.LoadedButMedia(); }),
          ceiling(view, pane.context_->Settings().memoryLimitMiB,
                  [&pane](const std::string& address, const std::string& reason) {
                      pane.ShowErrorPage(address, reason);
                  }),
          sizeLimit(view, [&pane](const std::string& address,
                                  const std::string& reason) { pane.ShowErrorPage(address, reason); }),
          tabStops(view),
          errorPage(view),
          // The order each of the view's signals is told in, the same for
          // all of them; a watcher that handles a signal (a decision, a
          // menu, a dialog) ends it there.
          events(view, {
                           // First: it sees each navigation and response
                           // before another watcher may take it, and refuses
                           // the page's own moves while the viewer's page is
                           // on its way.
                           &guard,
                           // Before the saver: it learns of the viewer's
                           // gestures in the navigations the saver's
                           // decision on a response then asks about.
                           &downloads.Gate(),
                           // Before the saver, which would take a playlist
                           // or a stream as a file; told of the failure its
                           // taking brings before the pane, which would see
                           // a load cut short.
                           &streams,
                           // Takes a response to be saved, ending the
                           // decision: the engine shows nothing of it.
                           &downloads,
                           // After the guard: it asks the guard whether a
                           // request was held when a web process ends.
                           &recovery,
                           // None of the rest ends a signal another
                           // watcher is told of, nor reads what another
                           // sets: among themselves they keep the order
                           // they came in.
                           &options,
                           &dialogs,
                           &menu,
                           &steps,
                           &media,
                           &ceiling,
                           &sizeLimit,
                           // After every watcher that may take a response:
                           // what reaches it goes on to the engine.
                           &guard.ShownResponses(),
                           // Before the pane: a load's start tells it
                           // whether the program's own page is on its way.
                           &errorPage,
                           // Last: the pane reports the page to the window,
                           // and shows its own page for a failure, once the
                           // watchers have had their say.
                           &pane,
                       })
    {
    }

    forms::GObjectPtr<WebKitWebsitePolicies> policies;
    WebKitWebView* view;
    std::unique_ptr<Gtk::Widget> widget;
    HungPageGuard guard;     // first: it sees each decision before the others take it
    StreamChannels streams;  // shows its pages through errorPage, made later
    DownloadSaver downloads;
    CrashRecovery recovery;
    OptionMenu options;
    EngineDialogs dialogs;
    ContextMenuTrim menu;
    SameDocumentSteps steps;
    MediaLoadWatch media;
    MemoryCeiling ceiling;
    DocumentSizeLimit sizeLimit;
    PageTabStops tabStops;
    ProgramErrorPage errorPage;
    // Last: made once the watchers are, and gone before them.
    PageEvents events;
};

WebKitPane::WebKitPane(forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder,
                       std::shared_ptr<EngineContext> engine)
    : BrowserPane(parent, bounds, tabOrder),
      context_(std::move(engine)),
      dark_(std::make_unique<DarkScreen>(overlay_)),  // beneath the notice
      notice_(std::make_unique<PaneNotice>(overlay_))
{
    mapped_ = forms::Connect(overlay_.signal_map(), forms::Dispatched(this, &WebKitPane::Mapped));
    Attach();
}

WebKitPane::~WebKitPane()
{
    engineStart_.Cancel();
    // First, so that the view's signals reach none of the pane's handlers
    // while the rest of it goes.
    engine_.reset();
}

WebKitPane::Engine& WebKitPane::EngineMadeNow()
{
    if (engine_) return *engine_;
    engine_ = std::make_unique<Engine>(*this);
    view_ = engine_->view;
    engine_->guard.OnArrived([this] { Arrived(); });
    overlay_.add(*engine_->widget);
    engine_->widget->show();
    return *engine_;
}

WebKitWebView* WebKitPane::ViewMadeNow() { return EngineMadeNow().view; }

DownloadSaver& WebKitPane::DownloadsMadeNow() { return EngineMadeNow().downloads; }

std::string WebKitPane::Notice() const { return notice_->Text(); }

bool WebKitPane::OptionMenuShown() const { return engine_ && engine_->options.Shown(); }

bool WebKitPane::NavigationPending() const { return engine_ && engine_->guard.Pending(); }

bool WebKitPane::Dark() const { return dark_->Shown(); }

const Gtk::Widget* WebKitPane::OptionList() const { return engine_ ? &engine_->options.List() : nullptr; }

void WebKitPane::Navigate(const std::u16string& url) { Load(url, false); }

void WebKitPane::Tune(const std::u16string& url) { Load(url, true); }

void WebKitPane::Load(const std::u16string& url, bool tuned)
{
    const std::string address = core::FixUpAddress(core::WideToUtf8(url));
    // An empty channel (or a blank one) is a dark screen, as on a
    // television, not the last page left on show.
    const UserNavigation navigation{UserNavigation::Kind::Load, address.empty() ? kBlankPage : address,
                                    tuned};
    if (!started_) {
        held_ = navigation;
        return;
    }
    held_.reset();
    Request(navigation);
}

void WebKitPane::Request(const UserNavigation& navigation)
{
    Engine& engine = EngineMadeNow();
    engine.downloads.ViewerNavigates(navigation.tuned);
    engine.recovery.ViewerNavigates();
    // A zap shows the page left no longer than a television shows the
    // channel before: dark until the next page (or the program's) commits.
    if (navigation.tuned) dark_->Show();
    // The engine shows an empty page, saying nothing, for a load of the
    // program's own on a port it never connects to. A page's own navigation
    // there it refuses itself, in the frame that asks.
    if (const std::string to = navigation.Destination(view_); core::HasBlockedPort(to)) {
        ShowErrorPage(to, forms::messages::RestrictedPort());
        return;
    }
    if (navigation.kind == UserNavigation::Kind::Load && navigation.uri.size() > kLongestAddress) {
        ShowErrorPage(navigation.uri, forms::messages::AddressTooLong());
        return;
    }
    // A step back or forward may move within the page: that one is reported.
    if (navigation.kind == UserNavigation::Kind::Load)
        engine.steps.Requesting([&] { engine.guard.Request(navigation); });
    else
        engine.guard.Request(navigation);
    // A script for the page on show is no request that arrives.
    if (!engine.guard.Leaving()) Arrived();
}

void WebKitPane::Arrived()
{
    if (!engine_->errorPage.Requested()) dark_->Hide();
}

void WebKitPane::Mapped()
{
    if (started_ || starting_ || engineStart_.Pending()) return;
    engineStart_.Later([this] { StartEngine(); });
}

void WebKitPane::StartEngine()
{
    starting_ = true;
    EngineMadeNow();
    // First in the window's tab order, the pane would have had the focus
    // when the window showed; no input can have come between.
    if (TabOrder() == 0) engine_->widget->grab_focus();
    // No page loads before the engine blocks what no frame may show.
    BlockUserInfoDocuments(view_, context_->ContentFilterStore(),
                           [this, alive = std::weak_ptr<bool>(alive_)](bool blocked) {
                               if (alive.expired()) return;
                               userInfoBlocked_ = blocked;
                               started_ = true;
                               LoadHeld();
                           });
}

void WebKitPane::LoadHeld()
{
    if (!held_) return;
    const UserNavigation navigation = std::move(*held_);
    held_.reset();
    Request(navigation);
}

// A history step or reload comes after whatever navigation was asked for
// before it, also one still held.
void WebKitPane::GoBack()
{
    LoadHeld();
    EngineMadeNow();
    if (webkit_web_view_can_go_back(view_)) Request({UserNavigation::Kind::Back, {}});
}

void WebKitPane::GoForward()
{
    LoadHeld();
    EngineMadeNow();
    if (webkit_web_view_can_go_forward(view_)) Request({UserNavigation::Kind::Forward, {}});
}

void WebKitPane::Refresh()
{
    LoadHeld();
    EngineMadeNow();
    const gchar* uri = webkit_web_view_get_uri(view_);
    Request({UserNavigation::Kind::Reload, uri ? uri : ""});
}

std::u16string WebKitPane::LocationURL()
{
    // Before its engine is made the pane has no page, not an empty one.
    if (!view_) throw forms::EOleError(forms::messages::NoPageLocation());
    const std::string* failed = engine_ ? &engine_->errorPage.FailedAddress() : nullptr;
    const gchar* uri = failed && !failed->empty() ? failed->c_str() : webkit_web_view_get_uri(view_);
    // The engine reports an address it could not parse as it was given, line
    // breaks and all; an address never holds them (nor tabs): the URL
    // standard drops them when it parses one.
    return uri ? core::Utf8ToWide(core::WithoutTabsAndLineBreaks(uri)) : std::u16string();
}

void WebKitPane::RaiseDownloadComplete()
{
    Arrived();  // a load's end, or a move within the page
    if (OnDownloadComplete) OnDownloadComplete(this);
}

bool WebKitPane::EnterFullScreen()
{
    if (OnEnterFullScreen) OnEnterFullScreen(this);
    return false;
}

bool WebKitPane::LeaveFullScreen()
{
    if (OnLeaveFullScreen) OnLeaveFullScreen(this);
    return false;
}

void WebKitPane::ShowErrorPage(const std::string& address, const std::string& reason)
{
    engine_->errorPage.Show(address, reason);
}

void WebKitPane::LoadChanged(WebKitLoadEvent event)
{
    switch (event) {
    case WEBKIT_LOAD_COMMITTED: {
        dark_->Hide();  // the next page, or the program's own, is on show
        // The engine's blank page shows the view's own background: dark, as
        // an empty channel is; any other page, the usual white beneath it.
        const gchar* uri = webkit_web_view_get_uri(view_);
        const GdkRGBA background{0, 0, 0, 1};
        const GdkRGBA white{1, 1, 1, 1};
        webkit_web_view_set_background_color(view_, g_strcmp0(uri, kBlankPage) == 0 ? &background : &white);
        break;
    }
    case WEBKIT_LOAD_STARTED:
        mainRequest_.clear();  // the load's own comes next
        loading_ = true;
        superseded_ = false;
        cancelledOnShow_ = false;
        reportedBeforeMedia_ = false;
        break;
    case WEBKIT_LOAD_FINISHED:
        loading_ = false;
        // A load cut short by a newer one, or turned into a download, ends
        // with no page of its own; the newer load, under way by now, reports
        // when it is done. A cancel after the commit with nothing newer
        // leaves its page on show, done: a page that stops its own load, or
        // one back from the back-forward cache that had been left while its
        // media still came in (the engine ends that return with the cancel
        // of the leaving).
        if (std::exchange(superseded_, false) &&
            (!std::exchange(cancelledOnShow_, false) || webkit_web_view_is_loading(view_) ||
             engine_->guard.AwaitingOwnLoad()))
            return;
        if (std::exchange(reportedBeforeMedia_, false)) return;
        // A failed load reports once, when its error page is on show.
        if (engine_->errorPage.Requested()) return;
        // An earlier load that ends after the viewer asked for another page
        // (the start page, late) is no longer what the viewer is shown.
        if (engine_->guard.AwaitingOwnLoad()) return;
        RaiseDownloadComplete();
        break;
    default:
        break;
    }
}

void WebKitPane::LoadedButMedia()
{
    // The page is in and its media streams on, maybe for ever: the load has
    // ended for the viewer. Its own end, if it comes, reports nothing more.
    if (!loading_ || superseded_ || engine_->errorPage.Requested()) return;
    reportedBeforeMedia_ = true;
    RaiseDownloadComplete();
}

bool WebKitPane::LoadFailed(WebKitLoadEvent event, const gchar* uri, GError* error)
{
    // A video or sound file the address names directly is the engine's
    // media player's to show: that hand-over is reported as a failure, and
    // the load then finishes with the player on show.
    if (g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) return true;
    // A load that turned into a download, like one cut short by a newer
    // load, leaves the page on show as it was: no page of its own.
    // A server's redirect off the web fails under whatever error the engine
    // meets first, a cancel among them.
    const std::string address = uri ? uri : "";
    const bool leftTheWeb = LeftTheWeb(mainRequest_, address);
    if (!leftTheWeb && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                        g_error_matches(error, WEBKIT_POLICY_ERROR,
                                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))) {
        superseded_ = true;
        cancelledOnShow_ = event == WEBKIT_LOAD_COMMITTED;
        return true;
    }
    const GTlsCertificateFlags certificate = std::exchange(refusedCertificate_, GTlsCertificateFlags{});
    ShowErrorPage(address, leftTheWeb ? RedirectReason(address) : FailureReason(address, error, certificate));
    return true;  // in place of the engine's page
}

bool WebKitPane::LoadFailedWithTlsErrors(const gchar*, GTlsCertificate*, GTlsCertificateFlags errors)
{
    // Refused, with no way to go on anyway: the failure that follows shows
    // the program's page, naming the certificate's fault.
    refusedCertificate_ = errors;
    return false;
}

void WebKitPane::UriChanged()
{
    // Outside a load a new address is a same-document navigation (a fragment
    // or the history API); the address box follows it too. The address is
    // empty for a moment while the web process starts: that is no page.
    // While the viewer's page has not begun, the address moves as the
    // engine drops what was asked before: that is no page.
    const gchar* uri = webkit_web_view_get_uri(view_);
    if (uri && *uri && !loading_ && !webkit_web_view_is_loading(view_) && !engine_->guard.AwaitingOwnLoad())
        RaiseDownloadComplete();
}

void WebKitPane::ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request)
{
    // Where the page's own document was first asked for, before any redirect.
    if (resource == webkit_web_view_get_main_resource(view_))
        mainRequest_ = webkit_uri_request_get_uri(request);
}

GtkWidget* WebKitPane::Create(WebKitNavigationAction* action)
{
    // One window: a link meant for a new one opens here, but only where a
    // page may go by itself. A load the program starts is trusted by the
    // engine, so a local file or a page of script never comes this way.
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !core::IsWebAddress(uri)) return nullptr;
    engine_->downloads.PageOpens(webkit_navigation_action_is_user_gesture(action));
    if (core::HasBlockedPort(uri))
        ShowErrorPage(uri, forms::messages::RestrictedPort());  // as for the program's own loads
    else
        webkit_web_view_load_uri(view_, uri);
    return nullptr;
}

bool WebKitPane::PermissionRequested(WebKitPermissionRequest* request)
{
    // Location, camera, microphone, notifications, devices, pointer lock:
    // refused at once, so that no page waits on a question nobody sees.
    webkit_permission_request_deny(request);
    return true;
}

bool WebKitPane::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    // Downloads are the saver's to decide, before this.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) return false;
    // This decision does not say which frame navigates: an address whose
    // user info shows a false host is the engine's own block's
    // (BlockUserInfoDocuments), and one on a blocked port is refused before
    // it is loaded (Request). Without the block, user info is refused here,
    // saying why, whichever frame it is.
    const auto host = core::HostBehindUserInfo(uri);
    if (!host || userInfoBlocked_) return false;
    webkit_policy_decision_ignore(decision);
    ShowErrorPage(uri, forms::messages::AddressHasUserInfo(*host));
    return true;
}

BrowserPaneFactory WebKitPaneFactory(std::shared_ptr<EngineContext> engine)
{
    return [engine](forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder) {
        return std::make_unique<WebKitPane>(parent, bounds, tabOrder, engine);
    };
}

}  // namespace browser
