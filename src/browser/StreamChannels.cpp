/*
 * Turns a main-frame playlist or DASH response into a page of the program's own that plays it.
 * DecidePolicy notes the response and has the engine ignore it; the load failure this causes
 * brings LoadFailed, which shows the page and starts reading. ReadTop and Expand gather the
 * streams, and Play or Fail hands the page one script through Tell. Reading and page loading run
 * side by side, so page_ tracks how far the page has come and script_ holds the script until it is
 * in.
 */
#include "browser/StreamChannels.h"

#include "browser/ProgramErrorPage.h"
#include "core/StreamPage.h"
#include "forms/Messages.h"

#include <utility>

namespace browser {
namespace {

std::string UserAgentOf(WebKitWebView* view)
{
    const gchar* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view));
    return agent ? agent : "";
}

std::string TypeOf(WebKitURIResponse* response)
{
    const gchar* type = webkit_uri_response_get_mime_type(response);
    return type ? type : "";
}

bool IsDash(const std::string& type, const std::string& address)
{
    if (g_ascii_strcasecmp(type.c_str(), "application/dash+xml") == 0) return true;
    const std::string path = address.substr(0, address.find_first_of("?#"));
    return (type.empty() || type == "text/plain" || type == "application/octet-stream" ||
            type == "application/xml") &&
           path.size() > 4 && g_ascii_strcasecmp(path.c_str() + path.size() - 4, ".mpd") == 0;
}

core::StreamFailure Failure(const std::string& address, const std::string& reason)
{
    return {forms::messages::StreamDoesNotPlay(), address, reason};
}

}  // namespace

StreamChannels::StreamChannels(WebKitWebView* view, ProgramErrorPage& pages)
    : view_(view), pages_(pages), fetch_(UserAgentOf(view))
{
}

bool StreamChannels::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    const gchar* uri = answer ? webkit_uri_response_get_uri(answer) : nullptr;
    if (!uri) return false;
    const std::string mime = TypeOf(answer);
    // Only the body tells a radio's list from HLS, sent under the same
    // types: each is read first. A DASH manifest the engine shows itself
    // is its own.
    if (core::IsPlaylistResponse(mime, uri))
        taken_ = Taken::Playlist;
    else if (IsDash(mime, uri) && !webkit_response_policy_decision_is_mime_type_supported(response))
        taken_ = Taken::Stream;
    else
        return false;
    address_ = uri;
    webkit_policy_decision_ignore(decision);
    return true;
}

bool StreamChannels::LoadFailed(WebKitLoadEvent, const gchar* uri, GError* error)
{
    // The response taken ends its load so.
    if (taken_ == Taken::None ||
        !g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return false;
    const Taken taken = std::exchange(taken_, Taken::None);
    // The mark is used up even when the address differs; the failure then goes on to the next
    // watchers.
    if (!uri || address_ != uri) return false;
    // The channel before goes at once, picture and sound: the program's
    // page, dark, is told what to play once the playlist is read.
    pages_.ShowOwn(address_, core::ChannelPageHtml(address_));
    page_ = Page::Asked;
    script_.clear();
    if (taken == Taken::Stream) {
        Play(true, {{address_, ""}}, forms::messages::StreamCannotPlay());
        return true;
    }
    queue_.clear();
    playable_.clear();
    visited_ = {address_};
    loops_ = false;
    fetch_.Fetch(address_, [this](const PlaylistFetch::Result& result) { ReadTop(result); });
    return true;
}

void StreamChannels::LoadChanged(WebKitLoadEvent event)
{
    if (event == WEBKIT_LOAD_STARTED) {
        taken_ = Taken::None;  // a response taken before is no longer this load's
        // Requested() turns false once ProgramErrorPage hears of this same start, so this watcher
        // has to be told before it; otherwise the channel's own page would look like a foreign one
        // and its fetch would be cancelled.
        if (pages_.Requested() && page_ == Page::Asked) {
            page_ = Page::Started;
        } else {
            // Another page than the channel's: the channel has changed.
            fetch_.Cancel();
            told_.Cancel();
            page_ = Page::None;
            script_.clear();
        }
    }
    // A finish while page_ is still Asked belongs to the load that was interrupted, not to the
    // channel's page.
    if (event == WEBKIT_LOAD_FINISHED && page_ == Page::Started) {
        page_ = Page::In;
        if (!script_.empty()) Tell(std::exchange(script_, {}));
    }
}

void StreamChannels::Tell(const std::string& script)
{
    if (page_ != Page::In) {
        script_ = script;  // once the page is in
        return;
    }
    // Not inside the engine's signal.
    told_.Later([this, script] {
        // The page may have changed between the signal and this call.
        if (page_ == Page::In)
            webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
    });
}

void StreamChannels::Play(bool video, const std::vector<core::PlaylistEntry>& entries,
                          const std::string& failure)
{
    // Both video calls pass a single entry, with no next one to turn to, so kPatienceMs goes only
    // with a playlist's entries.
    Tell(core::PlayCall(video, entries, video ? 0 : kPatienceMs, Failure(address_, failure)));
}

void StreamChannels::Fail(const std::string& reason) { Tell(core::FailCall(Failure(address_, reason))); }

void StreamChannels::ReadTop(const PlaylistFetch::Result& result)
{
    if (!result.failure.empty()) return Fail(result.failure);
    const core::Playlist playlist = core::ReadPlaylist(result.bytes, address_);
    if (playlist.stream) return Play(true, {{address_, ""}}, forms::messages::StreamCannotPlay());
    queue_.assign(playlist.entries.begin(), playlist.entries.end());
    Expand();
}

// Works through queue_ one fetch at a time: plain streams move to playable_, a list is fetched,
// and the callback calls Expand again for the rest, whether or not the list answered.
void StreamChannels::Expand()
{
    while (!queue_.empty()) {
        core::PlaylistEntry entry = std::move(queue_.front());
        queue_.pop_front();
        if (!core::HasPlaylistExtension(entry.address)) {
            playable_.push_back(std::move(entry));
            continue;
        }
        if (!visited_.insert(entry.address).second) {
            loops_ = true;  // back to a list read already
            continue;
        }
        // visited_ starts with the channel's own list, so seven nested ones fit; the next makes
        // the size 9 and is skipped, as is each new one after it.
        if (static_cast<int>(visited_.size()) > kMostLists) continue;
        fetch_.Fetch(entry.address, [this, entry](const PlaylistFetch::Result& result) {
            // A list that does not answer is a stream that does not.
            if (result.failure.empty()) {
                const core::Playlist nested = core::ReadPlaylist(result.bytes, entry.address);
                if (nested.stream)
                    playable_.push_back(entry);  // an HLS stream, played as sound
                else
                    queue_.insert(queue_.begin(), nested.entries.begin(), nested.entries.end());
            }
            Expand();
        });
        // For an address it refuses, Fetch has already run the callback, and with it the rest of
        // the expansion; going on here would play or fail twice.
        return;
    }
    // A loop is reported only when nothing playable was found besides it.
    if (playable_.empty())
        Fail(loops_ ? forms::messages::PlaylistLoops() : forms::messages::PlaylistEmpty());
    else
        Play(false, playable_, forms::messages::PlaylistNothingPlays());
}

}  // namespace browser
