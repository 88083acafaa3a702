/*
 * Decides whether a response is a playlist and turns its bytes into a list of stream addresses
 * with titles. ReadPlaylist picks one of three format readers from the first bytes, not from the
 * response's type or address. The readers pass what they find to a Reader, which alone resolves
 * addresses and decides which may stay, so an unusable entry vanishes without an error. Malformed
 * input is no failure either: the result just holds fewer entries, or none.
 */
#include "core/Playlist.h"

#include "core/GLibPtr.h"
#include "core/PageAddress.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>

namespace core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) c = g_ascii_tolower(c);
    return lower;
}

// The result is a view into `text`, so it lives only as long as the caller's bytes do.
std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only `text` is lowered, so `prefix` must be given in lower case or it never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// The address's path, without query or fragment, in lower case.
std::string PathOf(std::string_view address)
{
    address = address.substr(0, address.find_first_of("?#"));
    return Lower(address);
}

// CR and LF each end a line, so CR LF gives an extra empty line between two lines; the callers
// skip empty ones. The views point into `text`.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Collects entries for one playlist. It keeps a reference to the base address, not a copy, so the
// base must outlive it.
class Reader {
public:
    explicit Reader(const std::string& base) : base_(base) {}

    void Add(std::string_view address, std::string_view title)
    {
        address = Trimmed(address);
        if (address.empty()) return;
        const std::string reference(address);
        GUri* resolved = g_uri_parse_relative(nullptr, base_.c_str(), G_URI_FLAGS_NONE, nullptr);
        GUri* entry = resolved ? g_uri_parse_relative(resolved, reference.c_str(), G_URI_FLAGS_NONE, nullptr)
                               : g_uri_parse(reference.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (resolved) g_uri_unref(resolved);
        if (!entry) return;
        // Only what a page may reach by itself, a web address with its
        // host: never a local file.
        const gchar* host = g_uri_get_host(entry);
        // An entry without a host gives a null text here, so that `entry` can be released in one
        // place before the refusal.
        const GCharPtr text(host && *host ? g_uri_to_string(entry) : nullptr);
        g_uri_unref(entry);
        if (!text) return;
        const std::string absolute = text.get();
        if (!IsWebAddress(absolute)) return;
        playlist.entries.push_back({absolute, std::string(Trimmed(title))});
    }

    Playlist playlist;

private:
    const std::string& base_;
};

// #EXTINF:<duration> [attributes],<title>: the title follows the first
// comma outside an attribute's quotes.
std::string_view ExtinfTitle(std::string_view line)
{
    // In `#EXTINF:-1 name="A, B",News` the comma after A lies inside quotes and is passed over, so
    // the title is "News". Without a comma outside quotes the title is empty.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ',' && !quoted) return line.substr(i + 1);
    }
    return {};
}

Playlist ReadM3u(std::string_view text, const std::string& base)
{
    Reader reader(base);
    std::string title;
    for (std::string_view line : Lines(text)) {
        line = Trimmed(line);
        if (line.empty()) continue;
        if (line.front() == '#') {
            // One such tag settles it: entries gathered so far are dropped, since in HLS the plain
            // lines are segments or variants of one stream.
            if (StartsWithNoCase(line, "#ext-x-")) return Playlist{true, {}};
            if (StartsWithNoCase(line, "#extinf:")) title = ExtinfTitle(line);
            continue;
        }
        reader.Add(line, title);
        // A title serves only the next address; otherwise an address without its own #EXTINF would
        // take over the title before it.
        title.clear();
    }
    // The list is a member, not a local variable, so without the move it would be copied.
    return std::move(reader.playlist);
}

// The number after a key's name (File12 → 12), if that is all there is.
std::optional<long> IndexAfter(std::string_view key, std::string_view name)
{
    // At most nine digits are taken, so the largest index, 999999999, fits even a 32-bit `long`. A
    // bare "File" has no index.
    if (!StartsWithNoCase(key, name) || key.size() == name.size() || key.size() > name.size() + 9)
        return std::nullopt;
    long index = 0;
    for (char c : key.substr(name.size())) {
        if (!g_ascii_isdigit(c)) return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return index;
}

Playlist ReadPls(std::string_view text, const std::string& base)
{
    // Entries in the order of their numbers, however the lines are ordered.
    std::map<long, std::pair<std::string_view, std::string_view>> numbered;
    bool inPlaylist = false;
    for (std::string_view line : Lines(text)) {
        line = Trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Another section's header switches reading off, so its keys cannot pass for entries.
            inPlaylist = Lower(line) == "[playlist]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inPlaylist || equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        // File and title lines meet under their number in either order, and a repeated number
        // keeps its last value. A title without a file leaves an empty address, which Reader
        // drops.
        if (const auto file = IndexAfter(key, "file"))
            numbered[*file].first = value;
        else if (const auto title = IndexAfter(key, "title"))
            numbered[*title].second = value;
    }
    Reader reader(base);
    for (const auto& [index, entry] : numbered) reader.Add(entry.first, entry.second);
    return std::move(reader.playlist);
}

// XSPF: <playlist><trackList><track><location>…</location><title>…</title>.
struct XspfState {
    Reader reader;
    std::vector<std::string> open;  // element names, outermost first
    std::string location, title;
    bool hasLocation = false;
};

// Drops a namespace prefix, so "x:track" is handled as "track".
std::string LocalName(const gchar* name)
{
    const std::string_view full(name);
    const std::size_t colon = full.rfind(':');
    return std::string(colon == std::string_view::npos ? full : full.substr(colon + 1));
}

void XspfStart(GMarkupParseContext*, const gchar* name, const gchar**, const gchar**, gpointer data, GError**)
{
    auto& state = *static_cast<XspfState*>(data);
    state.open.push_back(LocalName(name));
    if (state.open.back() == "track") {
        state.location.clear();
        state.title.clear();
        state.hasLocation = false;
    }
}

void XspfEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**)
{
    auto& state = *static_cast<XspfState*>(data);
    if (state.open.empty()) return;
    // Copied, because pop_back destroys the string; after it, back() is the parent element.
    const std::string name = state.open.back();
    state.open.pop_back();
    if (name == "location" && !state.open.empty() && state.open.back() == "track") state.hasLocation = true;
    if (name == "track" && state.hasLocation) state.reader.Add(state.location, state.title);
}

void XspfText(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**)
{
    auto& state = *static_cast<XspfState*>(data);
    // The depth is tested first because `depth - 2` would wrap around for fewer than two open
    // elements.
    const std::size_t depth = state.open.size();
    // A track's own location (the first) and title, not those of the list.
    if (depth < 2 || state.open[depth - 2] != "track") return;
    // Appended, not assigned: text around a nested element arrives in several calls. `hasLocation`
    // is set only when the first location ends, which shuts out later ones.
    if (state.open.back() == "location" && !state.hasLocation) state.location.append(text, length);
    if (state.open.back() == "title") state.title.append(text, length);
}

Playlist ReadXspf(std::string_view text, const std::string& base)
{
    XspfState state{Reader(base), {}, {}, {}, false};
    static constexpr GMarkupParser parser{XspfStart, XspfEnd, XspfText, nullptr, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_PREFIX_ERROR_POSITION, &state, nullptr);
    // What was read before a fault in the markup stands.
    if (g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), nullptr))
        g_markup_parse_context_end_parse(context, nullptr);
    g_markup_parse_context_free(context);
    // A title is one line, as the other formats give it.
    for (PlaylistEntry& entry : state.reader.playlist.entries)
        std::replace_if(
            entry.title.begin(), entry.title.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return std::move(state.reader.playlist);
}

}  // namespace

bool IsPlaylistResponse(std::string_view mimeType, std::string_view address)
{
    static constexpr std::array<std::string_view, 8> kPlaylistTypes{
        "audio/x-scpls",        "audio/scpls",           "audio/x-mpegurl",
        "audio/mpegurl",        "application/x-mpegurl", "application/vnd.apple.mpegurl",
        "application/xspf+xml", "application/pls+xml"};
    // The parameters are cut off and the case is levelled, so "Audio/X-MpegURL; charset=utf-8"
    // matches "audio/x-mpegurl".
    const std::string type = Lower(Trimmed(mimeType.substr(0, mimeType.find(';'))));
    if (std::find(kPlaylistTypes.begin(), kPlaylistTypes.end(), type) != kPlaylistTypes.end()) return true;
    // These types say too little about the body, so the address's extension decides.
    const bool untyped = type.empty() || type == "text/plain" || type == "application/octet-stream" ||
                         type == "binary/octet-stream" || type == "application/xml" || type == "text/xml";
    return untyped && HasPlaylistExtension(address);
}

bool HasPlaylistExtension(std::string_view address)
{
    const std::string path = PathOf(address);
    for (std::string_view extension : {".pls", ".m3u", ".m3u8", ".xspf"})
        if (path.size() > extension.size() &&
            path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
            return true;
    return false;
}

Playlist ReadPlaylist(std::string_view bytes, const std::string& base)
{
    // The mark must go first: left in place, it would hide the "[" or "<" the format is told by.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    const std::string_view start = Trimmed(bytes.substr(0, 64));
    if (StartsWithNoCase(start, "[playlist]")) return ReadPls(bytes, base);
    if (!start.empty() && start.front() == '<') return ReadXspf(bytes, base);
    // M3U has no required opening, so it takes whatever is left, empty input included; HLS is
    // recognised there too.
    return ReadM3u(bytes, base);
}

}  // namespace core
