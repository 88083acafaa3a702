#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

// An HTTP server on 127.0.0.1 (a free port) inside the test process, run by
// the same main loop as the windows. Serves fixed pages and counts requests.
class LocalServer {
public:
    enum class Scheme { Http, Https };
    // Https serves with a self-signed certificate that nobody trusts.
    explicit LocalServer(Scheme scheme = Scheme::Http);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // `path` answers 200 with this HTML.
    void Page(const std::string& path, const std::string& html);
    // `path` answers 200 with this body, type and extra headers.
    void Resource(const std::string& path, const std::string& type, const std::string& body,
                  const std::map<std::string, std::string>& headers = {});
    // `path` starts answering like Resource, sends `body`, then drops the
    // connection before the end, as a server that went away would.
    void CutShort(const std::string& path, const std::string& type, const std::string& body,
                  const std::map<std::string, std::string>& headers = {});
    // `path` answers like Resource, with no length, sending `chunk` again
    // and again, every `every`, until the client goes away: a download that
    // never ends by itself, or a radio's stream paced at its bit rate.
    void Trickle(const std::string& path, const std::string& type, const std::string& chunk,
                 const std::map<std::string, std::string>& headers = {},
                 std::chrono::milliseconds every = std::chrono::milliseconds(5));
    // How many trickling answers to `path` have ended (the client went).
    int TricklesEnded(const std::string& path) const;
    // `path` answers 204: no content, and nothing for a browser to show.
    void NoContent(const std::string& path);
    // `path`, set up as above, answers only `delay` after the request.
    void Delay(const std::string& path, std::chrono::milliseconds delay);
    // `path` never answers: the request stays open while the server lives.
    void Hang(const std::string& path);
    // `path` answers 401, asking for a user name and password (Basic).
    void SignInRequired(const std::string& path);
    // `path` answers 302 to `target`.
    void Redirect(const std::string& path, const std::string& target);
    // `path` answers 302 to `address`, whatever its scheme (file:, data:).
    void RedirectAway(const std::string& path, const std::string& address);
    std::string Url(const std::string& path) const;
    int Requests(const std::string& path) const;
    // The path of the last request whose path begins with `prefix`; empty if
    // none. A page can report what it sees in the path it asks for.
    std::string LastPathUnder(const std::string& prefix) const;
    // The header `name` of the last request for `path`; empty if none.
    std::string LastHeader(const std::string& path, const std::string& name) const;

private:
    static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
    void Answer(SoupServerMessage* message, const std::string& path);

    SoupServer* server_;
    int port_ = 0;
    Scheme scheme_;
    struct Response {
        std::string type;
        std::string body;
        std::map<std::string, std::string> headers;
        bool cutShort = false;
        bool trickle = false;
        std::chrono::milliseconds every{};
        int status = 200;
    };
    std::map<std::string, Response> pages_;
    std::map<std::string, std::string> redirects_;  // path, whole address
    std::map<std::string, bool> signIns_;
    std::map<std::string, std::chrono::milliseconds> delays_;
    std::map<std::string, bool> hangs_;
    std::set<guint> delayed_;  // answers still waiting for their time
    std::map<std::string, int> requests_;
    std::vector<std::string> order_;  // every request's path, first to last
    std::map<std::string, int> tricklesEnded_;
    std::map<std::string, std::map<std::string, std::string>> lastHeaders_;
};
