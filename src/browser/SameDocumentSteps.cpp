/*
 * Tells a move within one document from a real load by combining three signals. An address change
 * while the engine is busy, with no load started, marks a step; the engine turning idle reports it
 * once, unless a load started in between and cleared the mark.
 */
#include "browser/SameDocumentSteps.h"

#include "core/ScopeExit.h"

#include <utility>

namespace browser {

SameDocumentSteps::SameDocumentSteps(WebKitWebView* view, std::function<void()> finished)
    : view_(view), finished_(std::move(finished))
{
}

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
    const core::ScopeExit done([this] { requesting_ = false; });
    request();
}

void SameDocumentSteps::UriChanged()
{
    if (requesting_) return;
    const gchar* uri = webkit_web_view_get_uri(view_);
    if (uri && *uri && !loading_ && webkit_web_view_is_loading(view_)) stepped_ = true;
}

void SameDocumentSteps::LoadingChanged()
{
    if (!stepped_ || webkit_web_view_is_loading(view_)) return;
    // Cleared before the callback, so that a change it sets off cannot report the same step twice.
    stepped_ = false;
    if (!loading_) finished_();
}

}  // namespace browser
