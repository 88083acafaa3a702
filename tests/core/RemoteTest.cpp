/*
 * Runs a table of words through core::ReadRemoteWord and checks which ones become a request and
 * with what action: "up" and "down" step the channel, one or two ASCII digits tune to it, and
 * every other word, from three digits to full-width ones, gives no request.
 */
#include "core/Remote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RemoteTest, WordsOfTheRemote)
{
    struct Case {
        const char* word;
        const char* action;  // nullptr: not a word of the remote
        int channel;         // for a tune
    };
    const Case cases[] = {
        {"up", "channel-up", 0},    {"down", "channel-down", 0}, {"0", "tune", 0},   {"7", "tune", 7},
        {"07", "tune", 7},          {"42", "tune", 42},          {"99", "tune", 99}, {"00", "tune", 0},
        {"100", nullptr, 0},        {"007", nullptr, 0},         {"-1", nullptr, 0}, {"+7", nullptr, 0},
        {"", nullptr, 0},           {" 7", nullptr, 0},          {"7 ", nullptr, 0}, {"4a", nullptr, 0},
        {"Up", nullptr, 0},         {"upp", nullptr, 0},         {"u", nullptr, 0},  {"０７", nullptr, 0},
        {"channel-up", nullptr, 0}, {"tune", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto request = core::ReadRemoteWord(c.word);
        if (!c.action) {
            EXPECT_FALSE(request) << c.word;
            continue;
        }
        ASSERT_TRUE(request) << c.word;
        EXPECT_STREQ(request->action, c.action) << c.word;
        // A channel is compared only for a tune; for the two steps it must test false, so the 0 in
        // their rows is just a filler.
        if (std::string(c.action) == "tune")
            EXPECT_EQ(request->channel, c.channel) << c.word;
        else
            EXPECT_FALSE(request->channel) << c.word;
    }
}

}  // namespace
