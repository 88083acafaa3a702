// Media on a page plays on arrival, with sound, in the formats the web uses.
// Each file is made here with GStreamer's own test sources and Debian's
// encoders, so nothing comes from elsewhere.

#include "support/MediaFile.h"
#include "support/PaneTest.h"
#include "support/SpeedBound.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kPicture =
    "videotestsrc num-buffers=90 ! video/x-raw,format=I420,width=160,height=120,framerate=30/1";
constexpr const char* kSound = "audiotestsrc num-buffers=130 ! audioconvert";

struct Format {
    const char* name;
    const char* file;
    const char* type;
    const char* element;   // "video" or "audio"
    std::string pipeline;  // to `location`
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class MediaTest : public PaneTest, public ::testing::WithParamInterface<Format> {
protected:
    TempDir dir;  // the media files are made here
};

TEST_P(MediaTest, PlaysWithSoundWithoutAClick)
{
    const Format& format = GetParam();
    ASSERT_TRUE(MakeMedia(format.pipeline, format.file)) << format.pipeline;
    server.Resource(std::string("/") + format.file, format.type, ReadBytes(format.file));
    server.Page("/page", std::string("<") + format.element + " autoplay src='/" + format.file + "'></" +
                             format.element + "><script>media = document.querySelector('" + format.element +
                             "')</script>");
    Open(server.Url("/page"));
    ASSERT_TRUE(WaitForCompletion());

    // Nobody clicks: the player moves on its own, unmuted, with its sound
    // decoded (played silently where no sound server runs).
    const bool advancing = PumpUntil([&] { return Evaluate("media.currentTime > 0.5") == "true"; }, 20s);
    EXPECT_TRUE(advancing) << "error " << Evaluate("media.error && media.error.code") << ", paused "
                           << Evaluate("media.paused");
    EXPECT_EQ(Evaluate("media.muted"), "false");
    EXPECT_EQ(Evaluate("media.audioTracks.length"), "1");
    // One report for the page, whether it came before the file was all in
    // or after.
    ASSERT_TRUE(RoundTrip());
    EXPECT_EQ(completions, 1);
}

std::string Muxed(const std::string& video, const std::string& audio, const std::string& muxer,
                  const std::string& file)
{
    return std::string(kPicture) + " ! " + video + " ! " + muxer + " name=mux ! filesink location=" + file +
           " " + kSound + " ! " + audio + " ! mux.";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MediaTest,
    ::testing::Values(Format{"WebmVp8Vorbis", "vp8.webm", "video/webm", "video",
                             Muxed("vp8enc deadline=1", "vorbisenc", "webmmux", "vp8.webm")},
                      Format{"WebmVp9Opus", "vp9.webm", "video/webm", "video",
                             Muxed("vp9enc deadline=1 cpu-used=8", "opusenc", "webmmux", "vp9.webm")},
                      Format{"Mp4H264Aac", "h264.mp4", "video/mp4", "video",
                             Muxed("openh264enc ! h264parse", "avenc_aac ! aacparse", "mp4mux faststart=true",
                                   "h264.mp4")},
                      Format{"WebmAv1Opus", "av1.webm", "video/webm", "video",
                             Muxed("av1enc cpu-used=8 usage-profile=realtime ! av1parse", "opusenc",
                                   "webmmux", "av1.webm")},
                      Format{"Mp3", "sound.mp3", "audio/mpeg", "audio",
                             std::string(kSound) + " ! lamemp3enc ! filesink location=sound.mp3"},
                      Format{"OggVorbis", "sound.ogg", "audio/ogg", "audio",
                             std::string(kSound) + " ! vorbisenc ! oggmux ! filesink location=sound.ogg"}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// An internet radio: an MP3 stream with no length, paced at its bit rate.
class RadioTest : public PaneTest {
protected:
    TempDir dir;
    const std::string stream = "/stream/radio.mp3";

    void SetUp() override
    {
        // A second of sound, sent once a second for as long as anyone listens.
        ASSERT_TRUE(
            MakeMedia("audiotestsrc num-buffers=43 ! audioconvert ! "
                      "lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location=radio.mp3",
                      "radio.mp3"));
        server.Trickle(stream, "audio/mpeg", ReadBytes("radio.mp3"), {}, 1s);
        server.Page("/radio", "<audio autoplay src='" + stream +
                                  "'></audio><script>media = document.querySelector('audio')</script>");
        server.Page("/other", "<p>another channel</p>");
    }
};

TEST_F(RadioTest, PlaysOnEveryVisitAndLeavesNoStreamBehind)
{
    for (int visit = 1; visit <= 4; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        Open(server.Url("/radio"));
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_TRUE(PumpUntil([&] { return Evaluate("media.currentTime > 0.5") == "true"; }, 20s,
                              "the radio to play"))
            << "error " << Evaluate("media.error && media.error.code") << ", paused "
            << Evaluate("media.paused") << ", asked for " << server.Requests(stream) << " times";

        const auto left = std::chrono::steady_clock::now();
        Open(server.Url("/other"));
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_TRUE(PumpUntil([&] { return server.TricklesEnded(stream) == server.Requests(stream); }, 20s,
                              "every stream connection closed"));
        EXPECT_LT(std::chrono::steady_clock::now() - left, SpeedBound(2s));
    }
}

// Back to a radio left a moment ago: it plays again, whether the engine kept
// the page aside or loads it anew.
TEST_F(RadioTest, PlaysAgainWhenGoneBackTo)
{
    Open(server.Url("/radio"));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(
        PumpUntil([&] { return Evaluate("media.currentTime > 0.5") == "true"; }, 20s, "the radio to play"));
    Open(server.Url("/other"));
    ASSERT_TRUE(WaitForCompletion());

    pane.GoBack();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/radio"));
    const std::string since = Evaluate("self.media ? media.currentTime : 0");
    EXPECT_TRUE(PumpUntil(
        [&] { return Evaluate("self.media ? media.currentTime > " + since + " + 0.5 : false") == "true"; },
        20s, "the radio to play again"))
        << "paused " << Evaluate("self.media && media.paused") << ", asked for " << server.Requests(stream)
        << " times";
}

// The engine counts the stream among the page's loads, which would never end:
// the page is reported once it is in, and once only, however long it plays.
TEST_F(RadioTest, ReportsItsPageOnceWhileItPlays)
{
    const std::string radio = server.Url("/radio");
    const std::string other = server.Url("/other");
    Open(radio);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), radio);
    // Seconds of stream come in; then another channel, whose report comes
    // after any the radio's page would still make.
    ASSERT_TRUE(PumpUntil([&] { return Evaluate("media.currentTime > 3") == "true"; }, 20s,
                          "three seconds of radio"));
    Open(other);
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(RoundTrip());
    EXPECT_EQ(reported, (std::vector<std::string>{radio, other}));
}

// Only media may go on loading: a page still loading anything else is not
// in yet, however long its radio has been playing.
TEST_F(RadioTest, APageStillLoadingMoreThanMediaIsNotReported)
{
    server.Trickle("/endless.txt", "text/plain", "more ", {}, 200ms);
    server.Page("/radio-and-more", "<audio autoplay src='" + stream +
                                       "'></audio><script>media = document.querySelector('audio'); "
                                       "fetch('/endless.txt').then(r => r.text())</script>");
    Open(server.Url("/radio-and-more"));
    // The page's script may not have run yet when asked.
    ASSERT_TRUE(PumpUntil([&] { return Evaluate("self.media ? media.currentTime > 2 : false") == "true"; },
                          20s, "two seconds of radio"));
    ASSERT_TRUE(RoundTrip());
    EXPECT_EQ(completions, 0);
}

}  // namespace
