/* Runs inside each of the engine's web processes, which load it from the
 * folder the program names (EngineContext).
 *
 * The engine's disk cache notes each page's subresources and, from a
 * page's third visit on, fetches those it saw twice ahead of the page, and
 * makes the page's own request wait for that fetch to end. A radio's stream
 * never ends: the page's player would wait for ever, and the fetch, which
 * belongs to no page, would go on after the channel has changed. The cache
 * notes no request for a range; the media player asks for one only when it
 * seeks. Its first request here asks for the whole resource as a range from
 * its first byte, as other browsers' players ask, which a server answers with
 * the same bytes. The player's requests are the ones with its request for
 * stream metadata, which it always sends. */
#include <webkit2/webkit-web-extension.h>

static gboolean mark_media_request(WebKitWebPage* page, WebKitURIRequest* request,
                                   WebKitURIResponse* redirected, gpointer data)
{
    (void)page, (void)redirected, (void)data;
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return FALSE;
    const char* metadata = soup_message_headers_get_one(headers, "Icy-MetaData");
    if (metadata && g_strcmp0(metadata, "1") == 0 && !soup_message_headers_get_one(headers, "Range"))
        soup_message_headers_replace(headers, "Range", "bytes=0-");
    return FALSE;
}

static void watch_page(WebKitWebExtension* extension, WebKitWebPage* page, gpointer data)
{
    (void)extension, (void)data;
    g_signal_connect(page, "send-request", G_CALLBACK(mark_media_request), NULL);
}

G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension)
{
    g_signal_connect(extension, "page-created", G_CALLBACK(watch_page), NULL);
}
