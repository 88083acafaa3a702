/* The bench's web server on 127.0.0.1: serves a page with a few resources
 * under any one-level folder ("/1/page.html", "/2/page.html", ...), so that
 * each channel's page and resources have addresses of their own, and prints
 * one line per request, "<CLOCK_MONOTONIC microseconds> <path>", so the
 * bench can tell when a page's last resource was asked for, and when the
 * page had loaded: its load event asks for "loaded?<random>", an address no
 * earlier visit asked for, so no engine can fetch it ahead of the page.
 *
 *   bench-server        prints "port <n>" first
 */
#include <libsoup/soup.h>
#include <stdio.h>
#include <string.h>

static const char page[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Channel</title>"
    "<link rel=stylesheet href=style.css><script src=script.js></script></head>"
    "<body><h1>Channel</h1><p>A page with a style sheet, a script and a picture.</p>"
    "<img src=last.svg alt=last>"
    "<script>addEventListener('load', () => { new Image().src = 'loaded?' + Math.random(); });</script>"
    "</body></html>";
static const char style[] = "body { font-family: sans-serif; background: #eef; } h1 { color: #336; }";
static const char script[] = "document.documentElement.dataset.ready = 'yes';";
static const char picture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' height='64' "
    "fill='#69c'/></svg>";

static void handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                   gpointer data)
{
    (void)server, (void)query, (void)data;
    printf("%" G_GINT64_FORMAT " %s\n", g_get_monotonic_time(), path);
    fflush(stdout);
    const char* type = "text/html";
    const char* body = NULL;
    const char* folder_end = path[0] == '/' ? strchr(path + 1, '/') : NULL;
    const char* name = folder_end ? folder_end : "";
    if (strcmp(name, "/page.html") == 0)
        body = page;
    else if (strcmp(name, "/style.css") == 0)
        body = style, type = "text/css";
    else if (strcmp(name, "/script.js") == 0)
        body = script, type = "text/javascript";
    else if (strcmp(name, "/last.svg") == 0 || strcmp(name, "/loaded") == 0)
        body = picture, type = "image/svg+xml";
    if (!body) {
        soup_server_message_set_status(message, 404, NULL);
        return;
    }
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                                 "no-store");
    soup_server_message_set_response(message, type, SOUP_MEMORY_STATIC, body, strlen(body));
    soup_server_message_set_status(message, 200, NULL);
}

int main(void)
{
    SoupServer* server = soup_server_new(NULL, NULL);
    soup_server_add_handler(server, NULL, handle, NULL, NULL);
    GError* error = NULL;
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        fprintf(stderr, "bench-server: %s\n", error->message);
        return 1;
    }
    GSList* uris = soup_server_get_uris(server);
    printf("port %d\n", g_uri_get_port(uris->data));
    fflush(stdout);
    g_slist_free_full(uris, (GDestroyNotify)g_uri_unref);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
