/*
 * Translates one word into an action request: fixed words come from a table, and anything else
 * must be a channel number.
 */
#include "core/Remote.h"

namespace core {
namespace {

struct Command {
    std::string_view word;
    const char* action;
};

// The remote's buttons besides the channel numbers.
constexpr Command kCommands[] = {
    {"up", kChannelUpAction},
    {"down", kChannelDownAction},
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<RemoteRequest> ReadRemoteWord(std::string_view word)
{
    for (const Command& command : kCommands)
        if (word == command.word) return RemoteRequest{command.action, std::nullopt};
    // Two digits at most keep the channel within 0 to 99, so no range check follows. "07" gives 7.
    if (word.empty() || word.size() > 2) return std::nullopt;
    int channel = 0;
    for (const char c : word) {
        if (!Digit(c)) return std::nullopt;
        channel = channel * 10 + (c - '0');
    }
    return RemoteRequest{kTuneAction, channel};
}

}  // namespace core
