// A radio's playlist (PLS, M3U, XSPF), as any server may send it.
#include "Require.h"
#include "core/PageAddress.h"
#include "core/Playlist.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* kBase = "http://fuzz.example/lists/radio.m3u";

bool OneTrimmedLine(const std::string& text)
{
    if (text.find_first_of("\r\n") != std::string::npos) return false;
    return text.empty() ||
           (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

// The entries as an extended M3U, the format's plainest writing.
std::string AsM3u(const core::Playlist& playlist)
{
    std::string written = "#EXTM3U\n";
    for (const core::PlaylistEntry& entry : playlist.entries)
        written += "#EXTINF:-1," + entry.title + "\n" + entry.address + "\n";
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const core::Playlist read = core::ReadPlaylist(bytes, kBase);
    Require(!read.stream || read.entries.empty(), "a stream lists no entries");
    for (const core::PlaylistEntry& entry : read.entries) {
        Require(core::IsWebAddress(entry.address), "every entry is a web address");
        Require(OneTrimmedLine(entry.address), "an address is one line, trimmed");
        Require(OneTrimmedLine(entry.title), "a title is one line, trimmed");
    }
    // Entries are absolute: written out and read again, against any base,
    // they are the same entries.
    const core::Playlist again = core::ReadPlaylist(AsM3u(read), "https://elsewhere.example/");
    Require(!again.stream && again.entries == read.entries, "the entries read back as written");
    return 0;
}
