#pragma once

#include "core/Playlist.h"

#include <string>
#include <vector>

namespace core {

// The program's own page for a channel that is a stream or a radio's
// playlist, shown in the engine under the channel's address: dark, as a
// television between pictures, with nothing in it until the program tells
// it what to play (PlayCall) or why nothing plays (FailCall), scripts run
// in the page once it is in. One page, so one step in the history.
// Every text is taken as plain text; invalid UTF-8 becomes U+FFFD.
struct StreamFailure {
    std::string heading, address, reason;
};

std::string ChannelPageHtml(const std::string& address);

// Plays `entries` in turn in a new `<video>` (`video`) or `<audio>`
// element, playing on arrival: the next on an error, or when one has not
// begun to play within `patienceMs` (0: no limit); `failure` once none is
// left.
std::string PlayCall(bool video, const std::vector<PlaylistEntry>& entries, int patienceMs,
                     const StreamFailure& failure);

// Says why nothing plays, in place of any player.
std::string FailCall(const StreamFailure& failure);

}  // namespace core
