#pragma once

#include <functional>
#include <string>

typedef struct _SoupSession SoupSession;

namespace browser {

struct PlaylistRead;

// Fetches a radio's playlist, a few kilobytes of text, for the program to
// read before anything plays. It goes the way of the engine's own loads as
// far as a page's privacy goes, with less: web addresses only, none with a
// user name or on a blocked port, the system's proxy, certificates checked
// (an untrusted one fails), the engine's user agent, and no cookies or
// other site data at all. At most core::kLargestPlaylist bytes are read.
class PlaylistFetch {
public:
    // The bytes, or why there are none (a sentence for the viewer).
    struct Result {
        std::string bytes;
        std::string failure;
        bool tooLarge = false;
    };
    using Done = std::function<void(const Result&)>;

    explicit PlaylistFetch(const std::string& userAgent);
    ~PlaylistFetch();
    PlaylistFetch(const PlaylistFetch&) = delete;
    PlaylistFetch& operator=(const PlaylistFetch&) = delete;

    // Fetches `address`; `done` is called once, from the main loop, unless
    // cancelled first. A new fetch cancels the one under way.
    void Fetch(const std::string& address, Done done);
    void Cancel();

private:
    SoupSession* session_;
    PlaylistRead* running_ = nullptr;  // owned by its own callbacks
};

}  // namespace browser
