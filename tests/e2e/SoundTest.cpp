// What a viewer hears, on a sound server of the test's own (PipeWire with
// WirePlumber, or PulseAudio) whose null sink is recorded: each channel with
// sound plays its own tone, told apart by a Goertzel filter.

#include "support/EngineWindowTest.h"
#include "support/MediaFile.h"
#include "support/Press.h"
#include "support/ProgramDriver.h"
#include "support/SoundServer.h"
#include "support/SpeedBound.h"
#include "support/StreamMedia.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <iostream>

namespace {

using namespace std::chrono_literals;

constexpr double kFilm = 500;   // channel 01
constexpr double kRadio = 700;  // channel 02, an MP3 stream
// What another program plays, as a film's and a radio's stream.
constexpr double kOtherFilm = 1100;
constexpr double kOtherMusic = 1300;

constexpr std::size_t Samples(std::chrono::milliseconds time)
{
    return SoundServer::kRate * static_cast<std::size_t>(time.count()) / 1000;
}

// Channel 01's film, made in the working folder: /film plays it, looping.
bool ServeFilm(LocalServer& server)
{
    if (!MakeMedia("videotestsrc num-buffers=300 ! video/x-raw,width=160,height=120,framerate=30/1 ! "
                   "vp8enc deadline=1 ! webmmux name=mux ! filesink location=film.webm "
                   "audiotestsrc freq=500 num-buffers=430 ! audioconvert ! vorbisenc ! mux.",
                   "film.webm"))
        return false;
    server.Resource("/film.webm", "video/webm", ReadBytes("film.webm"));
    server.Page("/film", "<title>film</title><video autoplay loop src='/film.webm'></video>");
    return true;
}

// The sound server comes first and goes last: the engine's web processes
// find it when they start, and it outlives them.
class WithSoundServer {
protected:
    explicit WithSoundServer(SoundStack stack) : sound(stack) {}
    SoundServer sound;
};

class SoundTest : public ::testing::WithParamInterface<SoundStack>,
                  protected WithSoundServer,
                  public EngineWindowTest {
protected:
    SoundTest() : WithSoundServer(GetParam()) {}

    void SetUp() override
    {
        ASSERT_TRUE(sound.Ready()) << sound.Failure();
        ASSERT_TRUE(ServeFilm(server));
        // A second of sound, sent once a second for as long as anyone listens.
        ASSERT_TRUE(
            MakeMedia("audiotestsrc freq=700 num-buffers=43 ! audioconvert ! "
                      "lamemp3enc target=bitrate bitrate=128 cbr=true ! filesink location=radio.mp3",
                      "radio.mp3"));
        server.Trickle("/radio.mp3", "audio/mpeg", ReadBytes("radio.mp3"), {}, 1s);
        server.Page("/radio", "<title>radio</title><audio autoplay src='/radio.mp3'></audio>");
        // Channel 00 is empty: dark and silent.
        WriteBytes("urls.txt", "3\r\n\r\n" + server.Url("/film") + "\r\n" + server.Url("/radio") + "\r\n");
    }

    // Plays another program's film and radio tones at once; how loud each
    // was heard (its loudest block's amplitude, of 32767), once both are.
    std::pair<double, double> OtherProgramHeard()
    {
        const std::size_t from = sound.Recorded();
        sound.PlayTone(kOtherFilm, "video", 1.0);
        sound.PlayTone(kOtherMusic, "music", 1.0);
        const bool heard = PumpUntil(
            [&] {
                return sound.Recorded() > from + Samples(800ms) && sound.FirstHeard(kOtherFilm, from) &&
                       sound.FirstHeard(kOtherMusic, from);
            },
            10s, "another program's film and music heard");
        if (!heard) return {0, 0};
        const std::size_t to = sound.Recorded();
        return {sound.Loudest(kOtherFilm, from, to), sound.Loudest(kOtherMusic, from, to)};
    }

    // Presses `key` and waits until `tone` is heard; how long that took
    // from the press.
    std::optional<std::chrono::milliseconds> Tune(const char* key, double tone)
    {
        const std::size_t from = sound.Recorded();
        const auto pressed = std::chrono::steady_clock::now();
        Press(key);
        if (!PumpUntil([&] { return sound.FirstHeard(tone, from).has_value(); }, 10s,
                       std::string("the tone of channel 0") + key))
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     pressed);
    }

    // Presses "0", the empty channel: from half a second after the press on,
    // nothing is heard (for a second of recording).
    ::testing::AssertionResult DarkAndSilent()
    {
        const std::size_t from = sound.Recorded();
        Press("0");
        if (!Loaded("about:blank")) return ::testing::AssertionFailure() << "the dark channel not shown";
        if (!PumpUntil([&] { return sound.Recorded() >= from + Samples(1500ms); }, 10s,
                       "a second and a half"))
            return ::testing::AssertionFailure() << "the recorder stopped";
        const std::size_t loud = sound.BlocksWithSound(from + Samples(500ms), from + Samples(1500ms));
        if (loud > 0) return ::testing::AssertionFailure() << loud << " blocks of 50 ms with sound";
        std::size_t silent = from;
        while (sound.BlocksWithSound(silent, silent + SoundServer::kBlock) > 0) silent += SoundServer::kBlock;
        std::cout << NameOf(GetParam()) << ": silent " << (silent - from) * 1000 / SoundServer::kRate
                  << " ms after the press\n";
        return ::testing::AssertionSuccess();
    }
};

// An evening in order, each channel with sound heard by its own tone on each
// visit and the dark channel silent in between; afterwards another program's
// film and radio streams sound as loud as before the evening: the sound
// server remembers no mute or volume of the program's.
TEST_P(SoundTest, EveryChannelIsHeardOnEachVisitAndNothingIsRemembered)
{
    const auto [filmBefore, musicBefore] = OtherProgramHeard();
    ASSERT_GT(filmBefore, 1000);
    ASSERT_GT(musicBefore, 1000);
    Start();
    MainForm().Show();
    ASSERT_TRUE(Loaded(StartAddress()));

    const struct {
        const char* key;
        double tone;
    } evening[] = {{"1", kFilm}, {"0", 0},      {"1", kFilm}, {"2", kRadio},
                   {"0", 0},     {"2", kRadio}, {"1", kFilm}};
    for (const auto& visit : evening) {
        SCOPED_TRACE(std::string("channel 0") + visit.key);
        if (visit.tone == 0) {
            EXPECT_TRUE(DarkAndSilent());
            continue;
        }
        const auto heard = Tune(visit.key, visit.tone);
        ASSERT_TRUE(heard);
        std::cout << NameOf(GetParam()) << ": channel 0" << visit.key << " heard " << heard->count()
                  << " ms after the press\n";
        // The film within a quarter of a second as a rule. The radio too,
        // but its stream comes a second at a time, and the engine's player
        // may wait for its next second or two before it plays (Tune's own
        // limit holds it).
        if (visit.tone == kFilm) {
            EXPECT_LT(*heard, SpeedBound(1500ms));
        }
    }
    ASSERT_TRUE(DarkAndSilent());

    const auto [filmAfter, musicAfter] = OtherProgramHeard();
    EXPECT_GT(filmAfter, 0.8 * filmBefore);
    EXPECT_GT(musicAfter, 0.8 * musicBefore);
    if (GetParam() == SoundStack::PipeWire) {
        // A stream with no role is stored under its program's name, after
        // everything stored before it.
        const std::size_t from = sound.Recorded();
        sound.PlayTone(kOtherFilm, "", 0.5);
        ASSERT_TRUE(PumpUntil([&] { return sound.FirstHeard(kOtherFilm, from).has_value(); }, 10s,
                              "a stream without a role"));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return sound.StoredStreamState().find("application.name:gst-launch") != std::string::npos;
            },
            10s, "WirePlumber to store the stream without a role"));
        const std::string stored = sound.StoredStreamState();
        EXPECT_EQ(stored.find("mute=true"), std::string::npos) << stored;
        for (std::size_t at = stored.find(":volume="); at != std::string::npos;
             at = stored.find(":volume=", at + 1))
            EXPECT_EQ(stored.substr(at, stored.find('\n', at) - at), ":volume=1.0") << stored;
    }
}

// The channel left falls silent at the press, however long the next one
// takes to come: a film of the page's own, and one in a frame from the
// page's site.
TEST_P(SoundTest, TheChannelLeftFallsSilentWhileTheNextIsOnItsWay)
{
    server.Page("/framed", "<iframe src='/film'></iframe>");
    server.Page("/slow", "<title>slow</title>");
    server.Delay("/slow", 3s);
    WriteBytes("urls.txt", "3\r\n" + server.Url("/slow") + "\r\n" + server.Url("/film") + "\r\n" +
                               server.Url("/framed") + "\r\n");
    Start();
    MainForm().Show();
    ASSERT_TRUE(Loaded(StartAddress()));
    for (const char* key : {"1", "2"}) {
        SCOPED_TRACE(std::string("channel 0") + key);
        ASSERT_TRUE(Tune(key, kFilm));
        const int asked = server.Requests("/slow");
        const std::size_t from = sound.Recorded();
        Press("0");
        ASSERT_TRUE(PumpUntil([&] { return sound.Recorded() >= from + Samples(1500ms); }, 10s,
                              "a second and a half"));
        ASSERT_EQ(server.Requests("/slow"), asked + 1);
        // The page left is still on show.
        EXPECT_EQ(Evaluate("document.querySelector('video, iframe') !== null"), "true");
        EXPECT_EQ(sound.BlocksWithSound(from + Samples(500ms), from + Samples(1500ms)), 0u);
        ASSERT_TRUE(Loaded(server.Url("/slow")));
    }
}

// A request that keeps the page on show (a move within it) silences it for
// a moment only: its film goes on, and what the page itself keeps paused (a
// radio it never started) stays so.
TEST_P(SoundTest, APageThatStaysOnShowPlaysOn)
{
    server.Page("/both",
                "<video autoplay loop src='/film.webm'></video><audio preload=none src='/radio.mp3'></audio>"
                "<p id=later>later</p>");
    Start();
    MainForm().Show();
    ASSERT_TRUE(Loaded(StartAddress()));
    AddressBox().SetText(server.Url("/both"));
    std::size_t from = sound.Recorded();
    Press("Go");
    ASSERT_TRUE(PumpUntil([&] { return sound.FirstHeard(kFilm, from).has_value(); }, 10s, "the film"));

    AddressBox().SetText(server.Url("/both#later"));
    from = sound.Recorded();
    Press("Go");
    ASSERT_TRUE(
        PumpUntil([&] { return ViewUri() == server.Url("/both#later"); }, 10s, "the move within the page"));
    // Heard again, for a second on end, from a block after the request on.
    EXPECT_TRUE(PumpUntil(
        [&] {
            const auto again = sound.FirstHeard(kFilm, from + SoundServer::kBlock);
            return again && sound.BlocksHeard(kFilm, *again, *again + Samples(1000ms)) >= 19;
        },
        10s, "the film heard again for a second"));
    EXPECT_EQ(sound.BlocksHeard(kRadio, from, sound.Recorded()), 0u);
    EXPECT_EQ(Evaluate("document.querySelector('audio').paused"), "true");
    EXPECT_EQ(server.Requests("/radio.mp3"), 0);
}

// The program itself, twice: a film heard, the dark channel silent, the end;
// and the film heard again in the next run, after what the sound server kept.
class SoundProgramTest : public ::testing::WithParamInterface<SoundStack>,
                         protected WithSoundServer,
                         public ::testing::Test {
protected:
    SoundProgramTest() : WithSoundServer(GetParam()) {}
    TempDir dir;
    LocalServer server;
};

TEST_P(SoundProgramTest, TheFilmIsHeardAgainAfterARestart)
{
    ASSERT_TRUE(sound.Ready()) << sound.Failure();
    ASSERT_TRUE(ServeFilm(server));
    WriteBytes("urls.txt", "2\r\n\r\n" + server.Url("/film") + "\r\n");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ProgramDriver program(ProgramPlace::TestDisplay());
        const auto main = program.FirstWindow();
        ASSERT_NE(main, 0u) << program.ErrorOutput();
        const std::size_t from = sound.Recorded();
        ASSERT_TRUE(program.ClickKeyOneUntil(main, [&] { return sound.FirstHeard(kFilm, from).has_value(); }))
            << "the film not heard";
        const std::size_t left = sound.Recorded();
        program.Click(main, 20, 176);  // the keypad's "0": the dark channel
        ASSERT_TRUE(PumpUntil([&] { return sound.Recorded() >= left + Samples(1500ms); }, 10s,
                              "a second and a half"));
        EXPECT_EQ(sound.BlocksWithSound(left + Samples(500ms), left + Samples(1500ms)), 0u);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
    }
}

// Channels that are streams, heard: each stream sounds its own tone, and
// the channel before is a radio of yet another.
class StreamSoundTest : public ::testing::WithParamInterface<SoundStack>,
                        protected WithSoundServer,
                        public EngineWindowTest {
protected:
    StreamSoundTest() : WithSoundServer(GetParam())
    {
        std::filesystem::create_directory(downloads);
        browser::EngineSettings settings = EngineSettingsFromEnvironment();
        settings.downloads = {downloads.string(), std::nullopt};
        MakePanesWith(browser::WebKitPaneFactory(std::make_shared<browser::EngineContext>(settings)));
    }

    std::filesystem::path downloads = dir.path() / "Downloads";
};

// From a radio playing, to each kind of stream channel: its own tone is
// heard within a second of the click and plays on, the radio's is gone by
// then, and nothing is saved.
TEST_P(StreamSoundTest, EachStreamIsHeardAtOnceAndNeverTheChannelBefore)
{
    ASSERT_TRUE(sound.Ready()) << sound.Failure();
    constexpr int kBefore = 440, kLive = 620, kOnDemand = 740, kDash = 860, kPls = 980, kM3u = 1180;
    const SegmentedSound live = MakeSegmentedSound(kLive), onDemand = MakeSegmentedSound(kOnDemand),
                         dash = MakeSegmentedSound(kDash);
    for (const SegmentedSound* stream : {&live, &onDemand, &dash}) ASSERT_FALSE(stream->ts.empty());
    server.Resource("/live/sound.ts", "video/mp2t", live.ts);
    server.Resource("/live/index.m3u8", "application/vnd.apple.mpegurl", live.hls);
    server.Resource("/vod/sound.ts", "video/mp2t", onDemand.ts);
    server.Resource("/vod/index.m3u8", "application/vnd.apple.mpegurl", onDemand.hls + "#EXT-X-ENDLIST\n");
    server.Resource("/dash/sound.ts", "video/mp2t", dash.ts);
    server.Resource("/dash/manifest.mpd", "application/dash+xml", dash.dash);
    // Radios, sent a fifth of a second at a time.
    for (const auto& [name, tone] :
         {std::pair<std::string, int>{"pls", kPls}, {"m3u", kM3u}, {"before", kBefore}}) {
        const std::string mp3 = Mp3Tone(tone);
        ASSERT_FALSE(mp3.empty()) << name;
        server.Trickle("/" + name + ".mp3", "audio/mpeg", mp3, {}, 200ms);
    }
    server.Resource(
        "/radio.pls", "audio/x-scpls",
        "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + server.Url("/pls.mp3") + "\r\nVersion=2\r\n");
    server.Resource("/radio.m3u", "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Radio\nm3u.mp3\n");
    const struct {
        const char* name;
        int tone;
        std::string path;
        std::string asked;  // the media it plays
    } cases[] = {
        {"live HLS", kLive, "/live/index.m3u8", "/live/sound.ts"},
        {"HLS on demand", kOnDemand, "/vod/index.m3u8", "/vod/sound.ts"},
        {"DASH", kDash, "/dash/manifest.mpd", "/dash/sound.ts"},
        {".pls", kPls, "/radio.pls", "/pls.mp3"},
        {".m3u", kM3u, "/radio.m3u", "/m3u.mp3"},
    };
    server.Page("/radio", "<title>radio</title><audio autoplay src='/before.mp3'></audio>");
    // 01 to 05 the streams, 06 the radio.
    std::string file = "7\r\n\r\n";
    for (const auto& c : cases) file += server.Url(c.path) + "\r\n";
    WriteBytes("urls.txt", file + server.Url("/radio") + "\r\n");
    Start();
    MainForm().Show();
    ASSERT_TRUE(Loaded(StartAddress()));

    int channel = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++channel;
        std::size_t from = sound.Recorded();
        Press("6");
        ASSERT_TRUE(PumpUntil([&] { return sound.FirstHeard(kBefore, from).has_value(); }, 20s, "the radio"));

        // Still sounding at the click.
        from = sound.Recorded();
        ASSERT_GT(sound.BlocksHeard(kBefore, from - 2 * SoundServer::kBlock, from), 0u);
        const int asked = server.Requests(c.asked);
        const auto pressed = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> streamAsked;
        Press(std::to_string(channel));
        ASSERT_TRUE(PumpUntil(
            [&] {
                if (!streamAsked && server.Requests(c.asked) > asked)
                    streamAsked = std::chrono::steady_clock::now();
                return sound.FirstHeard(c.tone, from).has_value();
            },
            20s, "the stream"));
        // Timed on the sink, in the recording: from where it stood at the
        // click to the stream's first block.
        const std::size_t first = *sound.FirstHeard(c.tone, from);
        const std::chrono::milliseconds heard((first - from) * 1000 / SoundServer::kRate);
        // The radio's last block of sound after the click, and a second of
        // the stream from its first.
        ASSERT_TRUE(PumpUntil([&] { return sound.Recorded() >= first + Samples(1000ms); }, 10s, "a second"));
        std::size_t last = from;
        for (std::size_t at = from; at < first; at += SoundServer::kBlock)
            if (sound.BlocksHeard(kBefore, at, at + SoundServer::kBlock) > 0) last = at + SoundServer::kBlock;
        const auto since = [&](std::optional<std::chrono::steady_clock::time_point> then) {
            return then ? std::chrono::duration_cast<std::chrono::milliseconds>(*then - pressed).count() : -1;
        };
        std::cout << "[ figure ] " << NameOf(GetParam()) << ": " << c.name << " heard " << heard.count()
                  << " ms after the click (its media asked at " << since(streamAsked)
                  << " ms), the radio before last heard " << (last - from) * 1000 / SoundServer::kRate
                  << " ms\n";
        EXPECT_LT(heard, SpeedBound(1000ms));
        EXPECT_LE(last, from + Samples(SpeedBound(500ms)));
        EXPECT_EQ(sound.BlocksHeard(kBefore, first, first + Samples(1000ms)), 0u);
        EXPECT_GE(sound.BlocksHeard(c.tone, first, first + Samples(1000ms)), 15u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads), {}), 0);
}

INSTANTIATE_TEST_SUITE_P(Stacks, StreamSoundTest,
                         ::testing::Values(SoundStack::PipeWire, SoundStack::PulseAudio),
                         [](const ::testing::TestParamInfo<SoundStack>& info) {
                             return std::string(NameOf(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Stacks, SoundProgramTest,
                         ::testing::Values(SoundStack::PipeWire, SoundStack::PulseAudio),
                         [](const ::testing::TestParamInfo<SoundStack>& info) {
                             return std::string(NameOf(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Stacks, SoundTest, ::testing::Values(SoundStack::PipeWire, SoundStack::PulseAudio),
                         [](const ::testing::TestParamInfo<SoundStack>& info) {
                             return std::string(NameOf(info.param));
                         });

}  // namespace
