#include "browser/DownloadGate.h"

#include "core/PageAddress.h"

#include <algorithm>
#include <utility>

namespace browser {
namespace {

std::string RequestUri(WebKitURIRequest* request)
{
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

}  // namespace

DownloadGate::DownloadGate(WebKitWebView* view) : view_(view) {}

void DownloadGate::ViewerNavigates(bool tuning)
{
    viewer_ = !tuning;
    tuning_ = tuning;
}

bool DownloadGate::Tuned(WebKitResponsePolicyDecision* decision) const
{
    return tuning_ && webkit_response_policy_decision_is_main_frame_main_resource(decision);
}

void DownloadGate::PageOpens(bool gesture)
{
    if (gesture) gestureUntil_ = std::chrono::steady_clock::now() + kGestureCounts;
}

bool DownloadGate::Armed() const { return viewer_ || std::chrono::steady_clock::now() < gestureUntil_; }

bool DownloadGate::AskedFor(WebKitResponsePolicyDecision* decision)
{
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
    if (!core::MayDownloadFrom(RequestUri(webkit_response_policy_decision_get_request(decision))))
        return false;
    if (!Armed()) return false;
    viewer_ = false;
    tuning_ = false;
    gestureUntil_ = {};
    return true;
}

bool DownloadGate::AskedFor(WebKitDownload* download)
{
    const std::string uri = RequestUri(webkit_download_get_request(download));
    if (!core::MayDownloadFrom(uri)) return false;
    if (const auto offered = std::find(offered_.begin(), offered_.end(), uri); offered != offered_.end()) {
        offered_.erase(offered);
        return true;
    }
    if (!Armed()) return false;
    gestureUntil_ = {};
    return true;
}

bool DownloadGate::TellRefusal() { return !std::exchange(told_, true); }

bool DownloadGate::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    // Only watches: the pane and the saver decide.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (webkit_navigation_action_is_user_gesture(action)) PageOpens(true);
    }
    return false;
}

void DownloadGate::LoadChanged(WebKitLoadEvent event)
{
    if (event == WEBKIT_LOAD_COMMITTED) PageShown();
}

void DownloadGate::UriChanged()
{
    // Outside a load, a move within the page (a fragment, a history step
    // there) is the end of the viewer's navigation too.
    // The page stays the same: its refusal stays told.
    if (webkit_web_view_is_loading(view_)) return;
    viewer_ = false;
    tuning_ = false;
    gestureUntil_ = {};
}

void DownloadGate::PageShown()
{
    viewer_ = false;
    tuning_ = false;
    gestureUntil_ = {};
    told_ = false;
    offered_.clear();
}

bool DownloadGate::ContextMenu(WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit)
{
    // What the menu offers to save is the viewer's to save (ContextMenuTrim
    // takes out what may not be saved).
    offered_.clear();
    const auto offer = [&](const gchar* uri) {
        if (uri && core::MayDownloadFrom(uri)) offered_.emplace_back(uri);
    };
    if (webkit_hit_test_result_context_is_link(hit)) offer(webkit_hit_test_result_get_link_uri(hit));
    if (webkit_hit_test_result_context_is_image(hit)) offer(webkit_hit_test_result_get_image_uri(hit));
    if (webkit_hit_test_result_context_is_media(hit)) offer(webkit_hit_test_result_get_media_uri(hit));
    return false;  // the engine shows the menu
}

}  // namespace browser
