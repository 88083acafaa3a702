/* The bench's web server on 127.0.0.1: serves a page with a few resources
 * under any one-level folder ("/1/page.html", "/2/page.html", ...), so that
 * each channel's page and resources have addresses of their own, and prints
 * one line per request, "<CLOCK_MONOTONIC microseconds> <path>", so the
 * bench can tell when a page's last resource was asked for, and when the
 * page had loaded: its load event asks for "loaded?<random>", an address no
 * earlier visit asked for, so no engine can fetch it ahead of the page.
 *
 *   bench-server                 prints "port <n>" first
 *   bench-server --delay MS      the network: every answer is held MS
 *                                milliseconds, as a site that far away
 *                                answers; the page comes with nine
 *                                resources a browser may keep for an hour
 *                                (style sheets, scripts, pictures), the page
 *                                itself to be asked again each visit; and
 *                                the same site answers on 127.0.0.2 too, a
 *                                second site for a second channel
 */
#include <libsoup/soup.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char page[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Channel</title>"
    "<link rel=stylesheet href=style.css><script src=script.js></script></head>"
    "<body><h1>Channel</h1><p>A page with a style sheet, a script and a picture.</p>"
    "<img src=last.svg alt=last>"
    "<script>addEventListener('load', () => { new Image().src = 'loaded?' + Math.random(); });</script>"
    "</body></html>";
/* The network's page: three each of style sheets, scripts and pictures, the
 * picture named last.svg the last one the document asks for. */
static const char network_page[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Channel</title>"
    "<link rel=stylesheet href=style.css><link rel=stylesheet href=style2.css>"
    "<link rel=stylesheet href=style3.css><script src=script.js></script>"
    "<script src=script2.js></script><script src=script3.js></script></head>"
    "<body><h1>Channel</h1><p>A page with style sheets, scripts and pictures.</p>"
    "<img src=picture1.svg alt=one><img src=picture2.svg alt=two><img src=last.svg alt=last>"
    "<script>addEventListener('load', () => { new Image().src = 'loaded?' + Math.random(); });</script>"
    "</body></html>";
static const char style[] = "body { font-family: sans-serif; background: #eef; } h1 { color: #336; }";
static const char script[] = "document.documentElement.dataset.ready = 'yes';";
static const char picture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' height='64' "
    "fill='#69c'/></svg>";

static guint delay_ms = 0;

struct answer {
    const char* body;
    const char* type;
    const char* cache;
};

static struct answer answer_for(const char* name)
{
    const int network = delay_ms > 0;
    /* On the network a revisit asks again for the page alone. */
    const char* kept = network ? "max-age=3600" : "no-store";
    static const struct {
        const char* name;
        const char* body;
        const char* type;
        int network_only;
    } files[] = {
        {"/style.css", style, "text/css", 0},           {"/style2.css", style, "text/css", 1},
        {"/style3.css", style, "text/css", 1},          {"/script.js", script, "text/javascript", 0},
        {"/script2.js", script, "text/javascript", 1},  {"/script3.js", script, "text/javascript", 1},
        {"/picture1.svg", picture, "image/svg+xml", 1}, {"/picture2.svg", picture, "image/svg+xml", 1},
        {"/last.svg", picture, "image/svg+xml", 0},
    };
    if (strcmp(name, "/page.html") == 0)
        return (struct answer){network ? network_page : page, "text/html", network ? "no-cache" : "no-store"};
    if (strcmp(name, "/loaded") == 0) return (struct answer){picture, "image/svg+xml", "no-store"};
    for (size_t i = 0; i < G_N_ELEMENTS(files); ++i)
        if (strcmp(name, files[i].name) == 0 && (network || !files[i].network_only))
            return (struct answer){files[i].body, files[i].type, kept};
    return (struct answer){NULL, NULL, NULL};
}

static void respond(SoupServerMessage* message, const char* path)
{
    const char* folder_end = path[0] == '/' ? strchr(path + 1, '/') : NULL;
    const struct answer answer = answer_for(folder_end ? folder_end : "");
    if (!answer.body) {
        soup_server_message_set_status(message, 404, NULL);
        return;
    }
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                                 answer.cache);
    soup_server_message_set_response(message, answer.type, SOUP_MEMORY_STATIC, answer.body,
                                     strlen(answer.body));
    soup_server_message_set_status(message, 200, NULL);
}

struct held {
    SoupServerMessage* message;
    char* path;
};

static gboolean release(gpointer data)
{
    struct held* held = data;
    respond(held->message, held->path);
    soup_server_message_unpause(held->message);
    g_object_unref(held->message);
    g_free(held->path);
    g_free(held);
    return G_SOURCE_REMOVE;
}

static void handle(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                   gpointer data)
{
    (void)server, (void)query, (void)data;
    printf("%" G_GINT64_FORMAT " %s\n", g_get_monotonic_time(), path);
    fflush(stdout);
    if (!delay_ms) {
        respond(message, path);
        return;
    }
    struct held* held = g_new(struct held, 1);
    held->message = g_object_ref(message);
    held->path = g_strdup(path);
    soup_server_message_pause(message);
    g_timeout_add(delay_ms, release, held);
}

static gboolean listen_on(SoupServer* server, const char* address, guint port, GError** error)
{
    GInetAddress* inet = g_inet_address_new_from_string(address);
    GSocketAddress* socket = g_inet_socket_address_new(inet, port);
    const gboolean listening = soup_server_listen(server, socket, 0, error);
    g_object_unref(socket);
    g_object_unref(inet);
    return listening;
}

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--delay") == 0) delay_ms = (guint)atoi(argv[2]);
    SoupServer* server = soup_server_new(NULL, NULL);
    soup_server_add_handler(server, NULL, handle, NULL, NULL);
    GError* error = NULL;
    if (!listen_on(server, "127.0.0.1", 0, &error)) {
        fprintf(stderr, "bench-server: %s\n", error->message);
        return 1;
    }
    GSList* uris = soup_server_get_uris(server);
    const int port = g_uri_get_port(uris->data);
    g_slist_free_full(uris, (GDestroyNotify)g_uri_unref);
    if (delay_ms && !listen_on(server, "127.0.0.2", (guint)port, &error)) {
        fprintf(stderr, "bench-server: %s\n", error->message);
        return 1;
    }
    printf("port %d\n", port);
    fflush(stdout);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
