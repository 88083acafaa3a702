#pragma once

#include "browser/PageWatcher.h"
#include "browser/PlaylistFetch.h"
#include "core/Playlist.h"
#include "forms/OneShot.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace browser {

class ProgramErrorPage;

// Plays what no page shows: a radio's playlist (PLS, M3U, XSPF), and an HLS
// or DASH stream the engine's own media document does not take. The
// top-level response is taken from the engine; the program's own page
// (core::ChannelPageHtml) takes the page before's place at once, dark, the
// playlist is read, and the page is told to play its first stream that
// answers, under the playlist's address.
// A list of lists is followed, never round in a circle; what plays nothing
// gets the program's page saying why.
//
// Decides on responses: after the guard (which must see each one first) and
// before the download saver (which would take them), and told of failures
// before the pane, which would count the one it causes as a load cut short.
class StreamChannels : public PageWatcher {
public:
    StreamChannels(WebKitWebView* view, ProgramErrorPage& pages);
    StreamChannels(const StreamChannels&) = delete;
    StreamChannels& operator=(const StreamChannels&) = delete;

    // The most playlists read for one channel, its own included.
    static constexpr int kMostLists = 8;
    // How long a playlist's stream may take to begin before the next is tried.
    static constexpr int kPatienceMs = 8000;

    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override;
    bool LoadFailed(WebKitLoadEvent event, const gchar* uri, GError* error) override;
    void LoadChanged(WebKitLoadEvent event) override;

private:
    enum class Taken { None, Playlist, Stream };
    void ReadTop(const PlaylistFetch::Result& result);
    // Follows the lists among the entries, in order, then plays them.
    void Expand();
    // What the channel's page is told: what to play, or why nothing plays.
    void Play(bool video, const std::vector<core::PlaylistEntry>& entries, const std::string& failure);
    void Fail(const std::string& reason);
    // Runs `script` in the channel's page once it is in.
    void Tell(const std::string& script);

    WebKitWebView* view_;
    ProgramErrorPage& pages_;
    PlaylistFetch fetch_;
    Taken taken_ = Taken::None;  // the response taken, until its load fails
    std::string address_;        // the channel's
    // The channel's page: asked for, its load started, in.
    enum class Page { None, Asked, Started, In };
    Page page_ = Page::None;
    std::string script_;  // to be run once it is in
    std::deque<core::PlaylistEntry> queue_;
    std::vector<core::PlaylistEntry> playable_;
    std::set<std::string> visited_;
    bool loops_ = false;
    forms::OneShot told_;  // runs a script out of the engine's signal
};

}  // namespace browser
