#include "browser/DocumentSizeLimit.h"

#include "forms/Dispatch.h"
#include "forms/Messages.h"

#include <glibmm/main.h>

#include <utility>

namespace browser {

namespace {

// A document the engine lays out itself (HTML, XML, plain text); a film or
// a sound named by the address streams on in the media player, as long as
// it lasts.
bool IsText(WebKitWebResource* document)
{
    WebKitURIResponse* response = webkit_web_resource_get_response(document);
    const gchar* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return type && (g_str_has_prefix(type, "text/") || g_str_has_suffix(type, "xml"));
}

}  // namespace

DocumentSizeLimit::DocumentSizeLimit(WebKitWebView* view, ShowError showError)
    : view_(view), showError_(std::move(showError))
{
}

DocumentSizeLimit::~DocumentSizeLimit() { g_cancellable_cancel(question_.get()); }

void DocumentSizeLimit::ProgressChanged() { Ask(); }

void DocumentSizeLimit::Ask()
{
    // The engine reports no count of what has come, but hands over what it
    // holds of the page's document so far: asked when the load moves on,
    // one question at a time.
    if (asking_ || askAgain_.Pending() || !webkit_web_view_is_loading(view_)) return;
    WebKitWebResource* document = webkit_web_view_get_main_resource(view_);
    if (!document || !IsText(document)) return;
    asking_ = true;
    asked_ = document;
    webkit_web_resource_get_data(
        document, question_.get(),
        [](GObject* resource, GAsyncResult* result, gpointer limit) {
            gsize length = 0;
            GError* error = nullptr;
            g_free(
                webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, &error));
            const core::GLibPtr<GError> failed(error);
            // Cancelled, the limit has gone; any other failure is an answer
            // of nothing.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
            forms::Dispatch([&] { static_cast<DocumentSizeLimit*>(limit)->Measured(length); });
        },
        this);
}

void DocumentSizeLimit::Measured(std::uint64_t length)
{
    asking_ = false;
    // The page's document still, or another one since.
    WebKitWebResource* document = webkit_web_view_get_main_resource(view_);
    if (!webkit_web_view_is_loading(view_) || document != asked_) return;
    if (length <= kMostBytes) {
        // The engine stops reporting progress on a document of no stated
        // length long before its end: one still growing is asked again.
        if (document != measured_ || length > measuredLength_)
            askAgain_.After(kAskAgainAfter, [this] { Ask(); });
        measured_ = document;
        measuredLength_ = length;
        return;
    }
    const gchar* uri = webkit_web_resource_get_uri(document);
    const std::string address = uri ? uri : "";
    // Ended with its web process: that process is busy taking in what has
    // come, and would take a new page only after all of it, growing still.
    webkit_web_view_terminate_web_process(view_);
    showError_(address, forms::messages::PageTooLarge());
}

}  // namespace browser
