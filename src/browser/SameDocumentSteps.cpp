#include "browser/SameDocumentSteps.h"

#include "forms/Signal.h"

#include <utility>

namespace browser {

SameDocumentSteps::SameDocumentSteps(WebKitWebView* view, std::function<void()> finished)
    : view_(view), finished_(std::move(finished))
{
    forms::ConnectSignal<&SameDocumentSteps::LoadChanged>(view_, "load-changed", this);
    forms::ConnectSignal<&SameDocumentSteps::UriChanged>(view_, "notify::uri", this);
    forms::ConnectSignal<&SameDocumentSteps::LoadingChanged>(view_, "notify::is-loading", this);
}

SameDocumentSteps::~SameDocumentSteps() { g_signal_handlers_disconnect_by_data(view_, this); }

void SameDocumentSteps::LoadChanged(WebKitLoadEvent event)
{
    if (event == WEBKIT_LOAD_STARTED) {
        loading_ = true;
        stepped_ = false;  // a real load: it reports itself
    } else if (event == WEBKIT_LOAD_FINISHED) {
        loading_ = false;
    }
}

void SameDocumentSteps::Requesting(const std::function<void()>& request)
{
    requesting_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{requesting_};
    request();
}

void SameDocumentSteps::UriChanged(GParamSpec*)
{
    if (requesting_) return;
    const gchar* uri = webkit_web_view_get_uri(view_);
    if (uri && *uri && !loading_ && webkit_web_view_is_loading(view_)) stepped_ = true;
}

void SameDocumentSteps::LoadingChanged(GParamSpec*)
{
    if (!stepped_ || webkit_web_view_is_loading(view_)) return;
    stepped_ = false;
    if (!loading_) finished_();
}

}  // namespace browser
