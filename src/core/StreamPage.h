#pragma once

#include "core/Playlist.h"

#include <string>

namespace core {

// The program's own pages for a channel that is a stream or a radio's
// playlist, shown in the engine under the channel's address. Dark, as a
// television between pictures. Every text is taken as plain text
// (escaped); invalid UTF-8 becomes U+FFFD. `failure` is the block shown
// when nothing plays: a heading, the address and the reason.
struct StreamFailure {
    std::string heading, address, reason;
};

// Nothing yet: the channel before is gone while the playlist is read.
std::string HoldingPageHtml();

// The engine's player on `address` itself (an HLS or DASH stream), as
// video, playing on arrival; `failure` if it cannot.
std::string StreamPageHtml(const std::string& address, const StreamFailure& failure);

// The playlist's entries tried in turn, each as sound playing on arrival:
// the next on an error, or when one has not begun to play within
// `patienceMs`; `failure` once none is left.
std::string PlaylistPageHtml(const std::vector<PlaylistEntry>& entries, const StreamFailure& failure,
                             int patienceMs);

}  // namespace core
