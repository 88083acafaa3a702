#include "core/Playlist.h"

#include <gtest/gtest.h>

namespace {

using core::PlaylistEntry;
using Entries = std::vector<PlaylistEntry>;

}  // namespace

namespace core {
void PrintTo(const PlaylistEntry& entry, std::ostream* out)
{
    *out << entry.address << " \"" << entry.title << "\"";
}
}  // namespace core

namespace {

constexpr const char* kBase = "http://radio.example/lists/station.pls?id=7";

// Playlists as radios publish them, each read against the list's own address.
TEST(PlaylistTest, RealWorldListsGiveTheirStreamsInOrderWithTitles)
{
    struct Case {
        const char* name;
        std::string bytes;
        Entries entries;
    };
    const Case cases[] = {
        {"pls with comments, CR LF and numbers out of order",
         "[playlist]\r\n; a comment\r\nNumberOfEntries=2\r\nFile2=http://b.example:8000/live\r\n"
         "Title2=Backup\r\nfile1 = http://a.example/stream.mp3 \r\nTitle1=Main (128k)\r\n"
         "Length1=-1\r\nVersion=2\r\n",
         {{"http://a.example/stream.mp3", "Main (128k)"}, {"http://b.example:8000/live", "Backup"}}},
        {"pls with a byte order mark and a relative entry",
         "\xEF\xBB\xBF[Playlist]\nFile1=../streams/high.ogg\n",
         {{"http://radio.example/streams/high.ogg", ""}}},
        {"pls keys outside its [playlist] section are not its entries",
         "[playlist]\nFile1=http://x.example/\n[other]\nFile2=http://y.example/\n",
         {{"http://x.example/", ""}}},
        {"extended m3u, titles with their entries, an IPTV line with a comma in quotes",
         "#EXTM3U\n#EXTINF:-1 tvg-name=\"News, 24h\" group-title=\"x\",News 24\nhttp://tv.example/news.m3u8\n"
         "# a comment\n\n#EXTINF:123,Jazz, late\r\nhttps://jazz.example/aac\r\nhttp://plain.example/\n",
         {{"http://tv.example/news.m3u8", "News 24"},
          {"https://jazz.example/aac", "Jazz, late"},
          {"http://plain.example/", ""}}},
        {"m3u of relative paths",
         "stream.aac\n/root.mp3\n//other.example/p\n?q=1\n",
         {{"http://radio.example/lists/stream.aac", ""},
          {"http://radio.example/root.mp3", ""},
          {"http://other.example/p", ""},
          {"http://radio.example/lists/station.pls?q=1", ""}}},
        {"m3u entries off the web are left out",
         "file:///etc/passwd\njavascript:alert(1)\ndata:audio/mp3,x\nftp://x.example/a\nhttp://ok.example/\n",
         {{"http://ok.example/", ""}}},
        {"an empty list", "", {}},
        {"a list of nothing but comments", "#EXTM3U\r\n#EXTINF:-1,Nothing\r\n", {}},
        {"a list of lists keeps the lists as entries",
         "#EXTM3U\nhttp://a.example/one.pls\nhttp://a.example/two.m3u\n",
         {{"http://a.example/one.pls", ""}, {"http://a.example/two.m3u", ""}}},
        {"xspf with entities, a relative location and the list's own title",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><title>The list</title><trackList>"
         "<track><title>Rock &amp; Roll</title><location>http://r.example/a?x=1&amp;y=2</location>"
         "<location>http://r.example/ignored</location></track>"
         "<track><location> rel/b.ogg </location></track>"
         "<track><title>no location</title></track></trackList></playlist>",
         {{"http://r.example/a?x=1&y=2", "Rock & Roll"}, {"http://radio.example/lists/rel/b.ogg", ""}}},
        {"xspf cut short keeps the tracks before the fault",
         "<playlist><trackList><track><location>http://a.example/</location></track><track><loc",
         {{"http://a.example/", ""}}},
    };
    for (const Case& c : cases) {
        const core::Playlist read = core::ReadPlaylist(c.bytes, kBase);
        EXPECT_FALSE(read.stream) << c.name;
        EXPECT_EQ(read.entries, c.entries) << c.name;
    }
}

TEST(PlaylistTest, AnHlsPlaylistIsAStreamNotAList)
{
    const char* const lists[] = {
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nsegment00000.ts\n",
        "\xEF\xBB\xBF#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=128000\r\nlow/index.m3u8\r\n",
        "#extm3u\n#ext-x-media-sequence:4\nseg4.aac\n",
    };
    for (const char* list : lists) {
        const core::Playlist read = core::ReadPlaylist(list, kBase);
        EXPECT_TRUE(read.stream) << list;
        EXPECT_TRUE(read.entries.empty()) << list;
    }
}

TEST(PlaylistTest, ResponsesAreListsByTheirTypeOrByTheirNameWhenUntyped)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"audio/x-scpls", "http://x/listen", true},
        {"Audio/X-MpegURL; charset=utf-8", "http://x/a", true},
        {"audio/mpegurl", "http://x/a", true},
        {"application/x-mpegurl", "http://x/a", true},
        {"application/vnd.apple.mpegurl", "http://x/live/index.m3u8", true},
        {"application/xspf+xml", "http://x/a", true},
        {"text/plain", "http://x/radio.PLS", true},
        {"application/octet-stream", "http://x/list.m3u?token=1#t", true},
        {"text/plain", "http://x/list.xspf", true},
        {"", "http://x/list.m3u8", true},
        {"text/plain", "http://x/readme.txt", false},
        {"text/plain", "http://x/a?file=list.m3u", false},
        {"text/html", "http://x/list.m3u", false},
        {"audio/mpeg", "http://x/stream.m3u", false},
        {"application/dash+xml", "http://x/manifest.mpd", false},
        {"text/plain", "http://x/.m3u", true},
    };
    for (const auto& [type, address, list] : cases)
        EXPECT_EQ(core::IsPlaylistResponse(type, address), list) << type << " " << address;
}

}  // namespace
