// Channels that are streams (HLS, DASH) or radios' playlists play, and a
// channel whose address shows nothing never leaves the channel before on
// screen or sounding, nor saves a file. Every stream is made here with
// GStreamer's own test sources, and served by the test's own server.

#include "support/EngineWindowTest.h"
#include "support/Press.h"
#include "support/StreamMedia.h"

#include "browser/StreamChannels.h"
#include "core/Playlist.h"
#include "forms/Messages.h"

#include <gio/gio.h>

#include <iostream>

namespace {

using namespace std::chrono_literals;

// The channel before each zap: a radio's endless MP3 stream, playing.
constexpr const char* kRadioPage =
    "<title>radio</title><audio id='before' autoplay src='/before.mp3'></audio>";

class StreamChannelTest : public EngineWindowTest {
protected:
    std::filesystem::path downloads = dir.path() / "Downloads";

    StreamChannelTest()
    {
        std::filesystem::create_directory(downloads);
        browser::EngineSettings settings = EngineSettingsFromEnvironment();
        settings.downloads = {downloads.string(), std::nullopt};
        MakePanesWith(browser::WebKitPaneFactory(std::make_shared<browser::EngineContext>(settings)));
    }

    // Channel 00 is the radio; 01 to 09 the addresses given, 10 empty.
    void StartWith(const std::vector<std::string>& channels)
    {
        ASSERT_LE(channels.size(), 9u);
        server.Page("/radio", kRadioPage);
        const std::string before = Mp3Tone(440);
        ASSERT_FALSE(before.empty());
        server.Trickle("/before.mp3", "audio/mpeg", before, {}, 200ms);
        std::string file = "11\r\n" + server.Url("/radio") + "\r\n";
        for (std::size_t i = 0; i < 9; ++i) file += (i < channels.size() ? channels[i] : "") + "\r\n";
        file += "\r\n";
        WriteBytes("urls.txt", file);
        Start();
        MainForm().Show();
    }

    // The radio's page is on show (its load never ends: the stream does not).
    ::testing::AssertionResult RadioShown()
    {
        return PumpUntil(
            [&] { return ViewUri() == server.Url("/radio") && Evaluate("document.title") == "radio"; }, 20s,
            "the radio's page");
    }

    // Back to the radio on 00, until it plays.
    ::testing::AssertionResult RadioPlays()
    {
        if (AddressBox().Text() != server.Url("/radio")) {
            // From the start page on 00, by way of the empty 10.
            if (ChannelDisplay().Text() == "00") {
                Press("10");
                Press("00");
            } else {
                Press("0");
            }
        }
        if (auto shown = RadioShown(); !shown) return shown;
        return PumpUntil(
            [&] {
                return Evaluate(
                           "(() => { const a = document.getElementById('before');"
                           "return !!a && !a.paused && a.currentTime > 0.2; })()") == "true";
            },
            20s, "the radio before to play");
    }

    // The media element on show plays the stream: its time moves on, with
    // a sound track.
    ::testing::AssertionResult Plays(const std::string& element)
    {
        const std::string media = "document.querySelector('" + element + "')";
        const auto time = [&] {
            const std::string t = Evaluate("(() => { const m = " + media +
                                           "; return m && !m.paused && m.readyState >= 3 &&"
                                           " m.audioTracks.length > 0 ? m.currentTime : -1; })()");
            return t.empty() ? -1.0 : std::stod(t);
        };
        double first = -1;
        if (auto started = PumpUntil([&] { return (first = time()) >= 0; }, 20s, element + " to play");
            !started)
            return started
                   << "; "
                   << Evaluate(
                          "(() => { const m = " + media +
                          "; return m ? `error ${m.error?.code} state ${m.readyState} paused ${m.paused} "
                          "time ${m.currentTime} tracks ${m.audioTracks.length}` : 'none'; })()");
        return PumpUntil([&] { return time() > first + 0.5; }, 20s, element + "'s time to move on");
    }

    // The radio before is gone: its stream is dropped by the engine.
    ::testing::AssertionResult RadioDropped(int endedBefore)
    {
        return PumpUntil([&] { return server.TricklesEnded("/before.mp3") > endedBefore; }, 20s,
                         "the radio before to be dropped");
    }

    // What is on show, for a failure's message.
    std::string Shown()
    {
        return ViewUri() + " [" + Evaluate("document.documentElement.outerHTML.slice(0, 600)") + "]";
    }

    std::size_t Saved() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(downloads), {}));
    }
};

TEST_F(StreamChannelTest, TheEngineTakesHlsAndDash)
{
    server.Page("/types", "<video></video>");
    StartWith({server.Url("/types")});
    ASSERT_TRUE(RadioPlays());
    Press("1");
    ASSERT_TRUE(Loaded(server.Url("/types")));
    for (const char* type :
         {"application/vnd.apple.mpegurl", "application/x-mpegurl", "application/dash+xml"})
        EXPECT_NE(Evaluate(std::string("document.querySelector('video').canPlayType('") + type + "')"), "")
            << type;
}

// A stream the engine plays, or a radio's playlist whose first stream that
// answers plays, under the channel's own address; the radio before is
// dropped and nothing is saved.
TEST_F(StreamChannelTest, StreamsAndPlaylistsPlayTheirSound)
{
    // Seven seconds of AAC in MPEG-TS, as HLS on demand and live, and as
    // DASH.
    const SegmentedSound sound = MakeSegmentedSound(660);
    ASSERT_FALSE(sound.ts.empty());
    for (const char* folder : {"/vod/", "/live/", "/dash/"})
        server.Resource(std::string(folder) + "sound.ts", "video/mp2t", sound.ts);
    server.Resource("/vod/index.m3u8", "audio/mpegurl", sound.hls + "#EXT-X-ENDLIST\n");
    server.Resource("/live/index.m3u8", "application/vnd.apple.mpegurl", sound.hls);
    server.Resource("/dash/manifest.mpd", "application/dash+xml", sound.dash);
    // The radio each playlist leads to, and one that does not answer.
    const std::string radio = Mp3Tone(880);
    ASSERT_FALSE(radio.empty());
    server.Trickle("/stream.mp3", "audio/mpeg", radio, {}, 200ms);
    server.Resource("/radio.pls", "audio/x-scpls",
                    "[playlist]\r\nNumberOfEntries=2\r\nFile1=/gone.mp3\r\nTitle1=Gone\r\nFile2=" +
                        server.Url("/stream.mp3") + "\r\nTitle2=Radio\r\nVersion=2\r\n");
    server.Resource("/radio.m3u", "audio/x-mpegurl", "#EXTM3U\n#EXTINF:-1,Radio\nstream.mp3\n");
    server.Redirect("/moved.m3u", "/radio.m3u");
    server.Resource("/list.m3u8", "application/vnd.apple.mpegurl",
                    "#EXTM3U\r\n#EXTINF:-1,Radio\r\n/stream.mp3\r\n");
    server.Resource(
        "/radio.xspf", "application/xspf+xml",
        "<?xml version='1.0'?><playlist version='1' xmlns='http://xspf.org/ns/0/'><trackList>"
        "<track><title>Radio</title><location>stream.mp3</location></track></trackList></playlist>");
    server.Resource("/lists.m3u", "text/plain", "radio.pls\n");

    struct Case {
        const char* name;
        std::string path;
        const char* element;  // what plays it
        std::string asked;    // the server's path it plays
        std::string shown;    // the address shown, when not the channel's
    };
    const Case cases[] = {
        {"live HLS", "/live/index.m3u8", "video", "/live/sound.ts", ""},
        {"HLS on demand", "/vod/index.m3u8", "video", "/vod/sound.ts", ""},
        {"DASH", "/dash/manifest.mpd", "video", "/dash/sound.ts", ""},
        {".pls, its second entry", "/radio.pls", "audio", "/stream.mp3", ""},
        {".m3u, moved", "/moved.m3u", "audio", "/stream.mp3", "/radio.m3u"},
        {".m3u8 listing streams", "/list.m3u8", "audio", "/stream.mp3", ""},
        {".xspf", "/radio.xspf", "audio", "/stream.mp3", ""},
        {"a list of lists", "/lists.m3u", "audio", "/stream.mp3", ""},
    };
    std::vector<std::string> channels;
    for (const Case& c : cases) channels.push_back(server.Url(c.path));
    StartWith(channels);
    int channel = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++channel;
        ASSERT_TRUE(RadioPlays());
        const int ended = server.TricklesEnded("/before.mp3");
        const int asked = server.Requests(c.asked);
        const auto pressed = std::chrono::steady_clock::now();
        Press(std::to_string(channel));
        // Playing as soon as the player moves, timed to then.
        const std::string media = std::string("document.querySelector('") + c.element + ":not(#before)')";
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Evaluate("(() => { const m = " + media + "; return !!m && m.currentTime > 0; })()") ==
                       "true";
            },
            20s, "the player to start"))
            << Shown();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
        std::cout << "[ figure ] " << c.name << ": click to playing " << took.count() << " ms\n";
        EXPECT_TRUE(Plays(std::string(c.element) + ":not(#before)"));
        EXPECT_GT(server.Requests(c.asked), asked) << c.asked;
        EXPECT_TRUE(RadioDropped(ended));
        EXPECT_EQ(Evaluate("document.getElementById('before') === null"), "true");
        EXPECT_EQ(AddressBox().ShownText(), server.Url(c.shown.empty() ? c.path : c.shown));
        EXPECT_EQ(ChannelList().Items.Get(channel), server.Url(c.path));
    }
    EXPECT_EQ(Saved(), 0u);
    EXPECT_TRUE(presenter.boxes.empty());
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort()
{
    GSocket* socket =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
    g_socket_bind(socket, any, TRUE, nullptr);
    GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
    const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any);
    g_object_unref(loopback);
    g_object_unref(socket);  // closed: the port refuses
    return port;
}

// Whatever a channel's address leads to that does not play, the radio
// before goes at once, nothing is saved, and the program's page names the
// address and why.
TEST_F(StreamChannelTest, AChannelThatDoesNotPlayLeavesNothingOfTheOneBefore)
{
    server.Resource("/file.bin", "application/octet-stream", std::string(4096, 'x'),
                    {{"Content-Disposition", "attachment; filename=\"file.bin\""}});
    server.Redirect("/moved.bin", "/file.bin");
    server.Resource("/archive.zip", "application/zip", "PK\x03\x04 not really");
    server.Resource("/dead.m3u", "audio/x-mpegurl", "#EXTM3U\ngone1.mp3\ngone2.mp3\n");
    server.Resource("/empty.pls", "audio/x-scpls", "[playlist]\nNumberOfEntries=0\n");
    server.Resource("/self.m3u", "audio/x-mpegurl", "#EXTM3U\nself.m3u\n");
    server.Resource("/a.pls", "audio/x-scpls", "[playlist]\nFile1=b.m3u\n");
    server.Resource("/b.m3u", "text/plain", "a.pls\n");
    server.Resource("/huge.m3u", "audio/x-mpegurl", std::string(core::kLargestPlaylist + 1, '#'));
    server.NoContent("/nothing");
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/radio.pls";
    namespace m = forms::messages;
    const std::pair<std::string, std::string> cases[] = {
        {server.Url("/moved.bin"), m::ChannelSavesNoFile()},
        {server.Url("/archive.zip"), m::TypeCannotBeShown()},
        {server.Url("/dead.m3u"), m::PlaylistNothingPlays()},
        {server.Url("/empty.pls"), m::PlaylistEmpty()},
        {server.Url("/self.m3u"), m::PlaylistLoops()},
        {server.Url("/a.pls"), m::PlaylistLoops()},
        {server.Url("/huge.m3u"), m::PlaylistTooLarge()},
        {refused, m::ConnectionRefused()},
        {server.Url("/nothing"), m::ServerSentNothing(204)},
    };
    std::vector<std::string> channels;
    for (const auto& [address, reason] : cases) channels.push_back(address);
    StartWith(channels);
    int channel = 0;
    for (const auto& [address, reason] : cases) {
        SCOPED_TRACE(address);
        ++channel;
        ASSERT_TRUE(RadioPlays());
        const int ended = server.TricklesEnded("/before.mp3");
        Press(std::to_string(channel));
        ASSERT_TRUE(
            PumpUntil([&] { return Evaluate("document.body.innerText").find(reason) != std::string::npos; },
                      20s, "the program's page saying why"))
            << Shown();
        // Named as the server last named it.
        const std::string shown = address == server.Url("/moved.bin") ? server.Url("/file.bin") : address;
        EXPECT_NE(Evaluate("document.body.innerText").find(shown), std::string::npos);
        EXPECT_EQ(Evaluate("document.getElementById('before') === null"), "true");
        EXPECT_EQ(Evaluate("document.querySelectorAll('audio, video').length"), "0");
        EXPECT_TRUE(RadioDropped(ended));
        EXPECT_EQ(AddressBox().ShownText(), shown);
    }
    EXPECT_EQ(Saved(), 0u);
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace

namespace {

// The same address is the viewer's to save when sent with "Go", and never
// when tuned.
TEST_F(StreamChannelTest, GoSavesTheFileAChannelDoesNot)
{
    server.Resource("/file.bin", "application/octet-stream", "the file's bytes",
                    {{"Content-Disposition", "attachment; filename=\"file.bin\""}});
    StartWith({server.Url("/file.bin")});
    ASSERT_TRUE(RadioPlays());
    Press("1");
    ASSERT_TRUE(PumpUntil(
        [&] {
            return Evaluate("document.body.innerText").find(forms::messages::ChannelSavesNoFile()) !=
                   std::string::npos;
        },
        20s, "the program's page"));
    EXPECT_EQ(Saved(), 0u);

    AddressBox().SetText(server.Url("/file.bin"));
    Press("Go");
    ASSERT_TRUE(
        PumpUntil([&] { return std::filesystem::exists(downloads / "file.bin"); }, 20s, "the file saved"));
    EXPECT_EQ(ReadBytes(downloads / "file.bin"), "the file's bytes");
}

}  // namespace
