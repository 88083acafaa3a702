#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A radio's playlist, read: the streams it lists in its order, or the word
// that it is a stream itself (an HLS playlist, whose segments are the
// engine's player's to fetch).
struct PlaylistEntry {
    std::string address;  // absolute, http or https
    std::string title;    // as the list gives it (bytes, trimmed); may be empty
    bool operator==(const PlaylistEntry&) const = default;
};

struct Playlist {
    bool stream = false;  // HLS (it holds #EXT-X- tags): entries is empty
    std::vector<PlaylistEntry> entries;
};

// The largest playlist read; a larger one is no radio's list.
constexpr std::size_t kLargestPlaylist = 1024 * 1024;

// Whether a response of `mimeType` (without parameters, any case) at
// `address` is a playlist to read before anything plays: a type playlists
// are sent as, or a playlist's extension on a response sent as plain text
// or bytes. HLS's own types count: only the body tells HLS from a list of
// streams.
bool IsPlaylistResponse(std::string_view mimeType, std::string_view address);

// Whether an address names a playlist by its extension (.pls, .m3u, .m3u8,
// .xspf), as an entry of a list of lists does.
bool HasPlaylistExtension(std::string_view address);

// Reads `bytes` as PLS ("[playlist]"), XSPF (XML) or M3U (anything else),
// whatever the response said. A UTF-8 byte order mark, CR LF and comments
// are passed over; an #EXTINF title, a PLS TitleN and an XSPF title stay
// with their entry; relative addresses are resolved against `base` (the
// playlist's own address). Entries that do not resolve to a web address
// (a local file, a script) are left out.
Playlist ReadPlaylist(std::string_view bytes, const std::string& base);

}  // namespace core
