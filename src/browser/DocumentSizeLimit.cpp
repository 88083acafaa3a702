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

struct DocumentSizeLimit::Question {
    std::weak_ptr<DocumentSizeLimit*> limit;
    WebKitWebResource* document;  // only compared, never used: it may be gone
};

DocumentSizeLimit::DocumentSizeLimit(WebKitWebView* view, ShowError showError)
    : view_(view), showError_(std::move(showError)), self_(std::make_shared<DocumentSizeLimit*>(this))
{
}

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
    webkit_web_resource_get_data(
        document, nullptr,
        [](GObject* resource, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Question> question(static_cast<Question*>(data));
            gsize length = 0;
            GError* error = nullptr;
            g_free(
                webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, &error));
            g_clear_error(&error);
            if (const std::shared_ptr<DocumentSizeLimit*> limit = question->limit.lock())
                forms::Dispatch([&] { (*limit)->Measured(question->document, length); });
        },
        new Question{self_, document});
}

void DocumentSizeLimit::Measured(WebKitWebResource* document, std::uint64_t length)
{
    asking_ = false;
    if (!webkit_web_view_is_loading(view_) || document != webkit_web_view_get_main_resource(view_)) return;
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
