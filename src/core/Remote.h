#pragma once

#include <optional>
#include <string_view>

namespace core {

// What a running program lets other programs do (org.gtk.Actions on the
// session bus): the channel arrows, and tuning to a channel (an int32, 0 to
// 99).
inline constexpr char kChannelUpAction[] = "channel-up";
inline constexpr char kChannelDownAction[] = "channel-down";
inline constexpr char kTuneAction[] = "tune";

// One request of `korvane --remote WORD`: the action, and the channel for a tune.
struct RemoteRequest {
    const char* action;
    std::optional<int> channel;
};

// "up", "down", or a channel number of one or two decimal digits ("7", "07",
// "42"); nothing for any other word.
std::optional<RemoteRequest> ReadRemoteWord(std::string_view word);

}  // namespace core
