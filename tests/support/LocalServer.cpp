/*
 * Runs a soup server on the loopback address and answers from tables that tests fill by path. The
 * registering methods only store what to send; Handle, called for each request, first records it
 * for the counting and header queries, then leaves it open, postpones it or passes it to Answer.
 * Answer picks the response from the tables, and Trickling feeds the answers that go on without
 * end. Timers and requests share the main loop, so a test has to let that loop run before anything
 * is served.
 */
#include "support/LocalServer.h"

#include "support/SelfSignedCertificate.h"

#include <stdexcept>
#include <utility>

namespace {

SoupServer* NewServer(LocalServer::Scheme scheme)
{
    if (scheme == LocalServer::Scheme::Http) return soup_server_new(nullptr, nullptr);
    GError* error = nullptr;
    // The length of -1 means that the PEM text ends at its null byte.
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(kSelfSignedCertificate, -1, &error);
    if (!certificate) {
        // Copied first, because clearing the error frees its text.
        const std::string message = error ? error->message : "no certificate";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    SoupServer* server = soup_server_new("tls-certificate", certificate, nullptr);
    // The server holds its own reference to the certificate by now, so this one is given up.
    g_object_unref(certificate);
    return server;
}

}  // namespace

LocalServer::LocalServer(Scheme scheme) : server_(NewServer(scheme)), scheme_(scheme)
{
    GError* error = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system pick a free port, so several servers can run at once.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    const bool listening = soup_server_listen(
        server_, address,
        scheme == Scheme::Https ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0), &error);
    g_object_unref(address);
    g_object_unref(loopback);
    if (!listening) {
        const std::string message = error ? error->message : "listen failed";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    // The port really bound is known only after listening, so it is read back from the server's
    // own address. Url depends on it.
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    // The caller owns both the list and the addresses in it, so both are freed here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // A null path makes Handle the handler for every path, including those nobody registered;
    // these get their 404 in Answer.
    soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
}

LocalServer::~LocalServer()
{
    // Pending delayed answers go first, since their callback uses this object. Removing a timer
    // runs its destroy function, which frees the waiting state but leaves `delayed_` alone, so the
    // loop may go on over it.
    for (const guint timer : delayed_) g_source_remove(timer);
    soup_server_disconnect(server_);
    g_object_unref(server_);
}

void LocalServer::Page(const std::string& path, const std::string& html)
{
    Resource(path, "text/html; charset=utf-8", html);
}

void LocalServer::Resource(const std::string& path, const std::string& type, const std::string& body,
                           const std::map<std::string, std::string>& headers)
{
    // Replaces the whole entry: the fields not given return to their defaults, so a path once set
    // up with CutShort, Trickle or NoContent becomes an ordinary 200 again. A redirect or sign-in
    // for the same path stays and still takes precedence.
    pages_[path] = {type, body, headers};
}

void LocalServer::SignInRequired(const std::string& path) { signIns_[path] = true; }

void LocalServer::Redirect(const std::string& path, const std::string& target)
{
    // Made a whole address here, with this server's scheme and port, as Answer sends the stored
    // text unchanged.
    redirects_[path] = Url(target);
}

void LocalServer::RedirectAway(const std::string& path, const std::string& address)
{
    redirects_[path] = address;
}

std::string LocalServer::Url(const std::string& path) const
{
    return (scheme_ == Scheme::Https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
           path;
}

std::string LocalServer::LastPathUnder(const std::string& prefix) const
{
    // Searches from the newest request back; rfind at position 0 tests only the start. After
    // "/seen/1", "/seen/2" and "/other", the prefix "/seen/" gives "/seen/2".
    for (auto path = order_.rbegin(); path != order_.rend(); ++path)
        if (path->rfind(prefix, 0) == 0) return *path;
    return {};
}

int LocalServer::Requests(const std::string& path) const
{
    const auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

void LocalServer::CutShort(const std::string& path, const std::string& type, const std::string& body,
                           const std::map<std::string, std::string>& headers)
{
    pages_[path] = {type, body, headers, true};
}

void LocalServer::Trickle(const std::string& path, const std::string& type, const std::string& chunk,
                          const std::map<std::string, std::string>& headers, std::chrono::milliseconds every)
{
    // The body field holds the chunk to repeat; the two flags turn cutShort off and trickle on.
    pages_[path] = {type, chunk, headers, false, true, every};
}

namespace {

// One trickling answer, from its first chunk until the client goes.
struct Trickling {
    SoupServerMessage* message;
    std::string chunk;
    guint every;  // milliseconds between two chunks
    int* ended;   // counts this answer's end
    guint timer = 0;
    bool gone = false;

    static void Start(SoupServerMessage* message, const std::string& chunk, std::chrono::milliseconds every,
                      int* ended)
    {
        // The reference keeps the message alive for the timer callback; the "finished" handler
        // gives it back.
        auto* state = new Trickling{SOUP_SERVER_MESSAGE(g_object_ref(message)), chunk,
                                    static_cast<guint>(every.count()), ended};
        g_signal_connect(message, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* written, gpointer data) {
                             auto* self = static_cast<Trickling*>(data);
                             // Paused until the timer fires, which spaces the chunks `every`
                             // milliseconds apart.
                             soup_server_message_pause(written);
                             self->timer = g_timeout_add(self->every, &Trickling::Next, self);
                         }),
                         state);
        // The client may go between two chunks: nothing more is sent then.
        g_signal_connect(message, "disconnected", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                             auto* self = static_cast<Trickling*>(data);
                             self->gone = true;
                             // The id is zeroed as the timer is removed, so that "finished" does
                             // not remove it a second time. The `gone` flag covers a timer set
                             // after this point.
                             if (self->timer) g_source_remove(std::exchange(self->timer, 0u));
                         }),
                         state);
        g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage* done, gpointer data) {
                             auto* self = static_cast<Trickling*>(data);
                             // A timer left running would call Next on freed memory, so it goes
                             // before the state does.
                             if (self->timer) g_source_remove(self->timer);
                             ++*self->ended;
                             // Disconnects all three handlers, as each of them holds the pointer
                             // deleted below.
                             g_signal_handlers_disconnect_by_data(done, self);
                             g_object_unref(self->message);
                             delete self;
                         }),
                         state);
        // The first chunk goes in only after the handlers are connected, so its "wrote-chunk"
        // starts the cycle.
        state->Append();
    }

    void Append()
    {
        soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                                 chunk.data(), chunk.size());
    }

    static gboolean Next(gpointer data)
    {
        auto* self = static_cast<Trickling*>(data);
        // This timer ends when the function returns; its id must not be left for the other
        // handlers to remove.
        self->timer = 0;
        if (self->gone) return G_SOURCE_REMOVE;
        self->Append();
        soup_server_message_unpause(self->message);
        return G_SOURCE_REMOVE;
    }
};

}  // namespace

void LocalServer::NoContent(const std::string& path)
{
    pages_[path] = {"text/html", "", {}};
    // Set after the entry is replaced, which put the status back to 200.
    pages_[path].status = 204;
}

// Only the time is kept here; what is sent comes from the other tables.
void LocalServer::Delay(const std::string& path, std::chrono::milliseconds delay) { delays_[path] = delay; }

void LocalServer::Hang(const std::string& path) { hangs_[path] = true; }

int LocalServer::TricklesEnded(const std::string& path) const
{
    const auto it = tricklesEnded_.find(path);
    return it == tricklesEnded_.end() ? 0 : it->second;
}

std::string LocalServer::LastHeader(const std::string& path, const std::string& name) const
{
    // Header names are compared with their case, in the spelling the request's header list gives.
    const auto request = lastHeaders_.find(path);
    if (request == lastHeaders_.end()) return "";
    const auto header = request->second.find(name);
    return header == request->second.end() ? "" : header->second;
}

void LocalServer::Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer self)
{
    auto* server = static_cast<LocalServer*>(self);
    // Recorded before any decision, so requests that hang, wait or end in a 404 are counted as
    // well.
    ++server->requests_[path];
    server->order_.push_back(path);
    auto& received = server->lastHeaders_[path];
    // Headers of an earlier request must not show through. If one request repeats a header, the
    // last value stays.
    received.clear();
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(message),
        [](const char* name, const char* value, gpointer into) {
            (*static_cast<std::map<std::string, std::string>*>(into))[name] = value;
        },
        &received);
    // Checked first, so Hang wins over a delay or any response set for the path. Nothing here
    // resumes the message.
    if (server->hangs_.contains(path)) {
        soup_server_message_pause(message);
        return;
    }
    if (const auto delay = server->delays_.find(path); delay != server->delays_.end()) {
        // Answered as usual once the time is up, from a copy of the request's
        // path (the message outlives this call, the path does not).
        soup_server_message_pause(message);
        struct Later {
            LocalServer* server;
            SoupServerMessage* message;
            std::string path;
            guint timer = 0;
        };
        // The added reference keeps the message valid until the timer's destroy function runs,
        // even if the client leaves earlier.
        auto* later = new Later{server, SOUP_SERVER_MESSAGE(g_object_ref(message)), path};
        later->timer = g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(delay->second.count()),
            [](gpointer data) {
                const auto* later = static_cast<Later*>(data);
                // The timer is about to end by itself, so the destructor must no longer find its
                // id.
                later->server->delayed_.erase(later->timer);
                // The tables are read now, not when the request came: a page changed during the
                // delay is sent in its new form. The message resumes only once the answer is
                // filled in.
                later->server->Answer(later->message, later->path);
                soup_server_message_unpause(later->message);
                return G_SOURCE_REMOVE;
            },
            later,
            [](gpointer data) {
                // Runs both after the timer has fired and when the destructor removes it, so the
                // state is freed here and not in the callback.
                auto* later = static_cast<Later*>(data);
                g_object_unref(later->message);
                delete later;
            });
        server->delayed_.insert(later->timer);
        return;
    }
    server->Answer(message, path);
}

void LocalServer::Answer(SoupServerMessage* message, const std::string& path)
{
    LocalServer* server = this;
    // The order of the checks decides when a path is in several tables: redirect, then sign-in,
    // then page, then 404.
    if (const auto redirect = server->redirects_.find(path); redirect != server->redirects_.end()) {
        // Sent as it is: the server's own helper takes only web addresses.
        soup_server_message_set_status(message, 302, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                     redirect->second.c_str());
        return;
    }
    // Any credentials the client sends are not looked at, so the path answers 401 every time.
    if (server->signIns_.contains(path)) {
        soup_server_message_set_status(message, 401, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "WWW-Authenticate",
                                     "Basic realm=\"korvane tests\"");
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "<p>no</p>", 9);
        return;
    }
    const auto page = server->pages_.find(path);
    if (page == server->pages_.end()) {
        soup_server_message_set_status(message, 404, nullptr);
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, "<p>none</p>", 11);
        return;
    }
    soup_server_message_set_status(message, page->second.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    // These go in before the type, so the entry's own type replaces a Content-Type among them.
    for (const auto& [name, value] : page->second.headers)
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
    if (page->second.cutShort) {
        // Promises more than it sends: the connection goes after the body,
        // and the client is short of what it was told.
        soup_message_headers_set_content_length(headers, page->second.body.size() + 4096);
        soup_message_headers_replace(headers, "Content-Type", page->second.type.c_str());
        soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                                 page->second.body.data(), page->second.body.size());
        // Waits until body data has been written, then shuts the socket in both directions.
        g_signal_connect(message, "wrote-body-data", G_CALLBACK(+[](SoupServerMessage* cut, guint, gpointer) {
                             g_socket_shutdown(soup_server_message_get_socket(cut), TRUE, TRUE, nullptr);
                         }),
                         nullptr);
        return;
    }
    if (page->second.trickle) {
        // Chunked encoding carries no total length, so the client cannot tell how much is to come.
        soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
        soup_message_headers_replace(headers, "Content-Type", page->second.type.c_str());
        // Creates the counter at zero if needed. Its address stays valid while other paths are
        // added, because a std::map does not move its elements.
        Trickling::Start(message, page->second.body, page->second.every, &server->tricklesEnded_[path]);
        return;
    }
    soup_server_message_set_response(message, page->second.type.c_str(), SOUP_MEMORY_COPY,
                                     page->second.body.data(), page->second.body.size());
}
