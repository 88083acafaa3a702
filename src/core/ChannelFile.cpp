#include "core/ChannelFile.h"

#include "core/AtomicFile.h"
#include "core/DecimalScan.h"
#include "core/LineBreaks.h"

#include <algorithm>
#include <vector>

namespace core {
namespace {

// The white space of scanf's conversions.
constexpr std::string_view kSpace = " \t\n\r\v\f";

bool HoldsMoreThanSpace(std::string_view text)
{
    return text.find_first_not_of(kSpace) != std::string_view::npos;
}

// Lines without their line ends; CR LF and bare LF both end a line, and a
// last line without a line end still counts.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// What the file lists: the count, the entries it supplies (no more than the
// count), and whether anything else but white space was passed over.
struct Listing {
    long long count = 0;
    std::vector<std::string_view> entries;
    bool leftOut = false;
};

// One entry a line, the lines after the count's line.
Listing ReadLines(std::string_view rest, long long count)
{
    Listing listing{count, SplitLines(rest), false};
    if (static_cast<long long>(listing.entries.size()) > count) {
        const auto extra = listing.entries.begin() + count;
        listing.leftOut = std::any_of(extra, listing.entries.end(), HoldsMoreThanSpace);
        listing.entries.erase(extra, listing.entries.end());
    }
    return listing;
}

// One entry a word, as "%s" reads them; words past the count are left out.
Listing ReadWords(std::string_view rest, long long count)
{
    Listing listing{count, {}, false};
    std::size_t pos = 0;
    for (;;) {
        const std::size_t start = rest.find_first_not_of(kSpace, pos);
        if (start == std::string_view::npos) break;
        if (static_cast<long long>(listing.entries.size()) == count) {
            listing.leftOut = true;
            break;
        }
        const std::size_t end = std::min(rest.find_first_of(kSpace, start), rest.size());
        listing.entries.push_back(rest.substr(start, end - start));
        pos = end;
    }
    return listing;
}

Listing ReadListing(std::string_view text)
{
    std::size_t pos = 0;
    const std::optional<int> count = ScanDecimal(text, pos);
    // Without a usable count nothing can be placed: all of it is left out.
    if (!count || *count < 0) return Listing{0, {}, HoldsMoreThanSpace(text)};

    const std::size_t lineEnd = text.find('\n', pos);
    const std::string_view countLineRest =
        text.substr(pos, lineEnd == std::string_view::npos ? text.npos : lineEnd - pos);
    if (HoldsMoreThanSpace(countLineRest)) return ReadWords(text.substr(pos), *count);
    return ReadLines(lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1),
                     *count);
}

}  // namespace

ChannelFileContents ReadChannelFile(const std::string& defaultUrl, const std::string& path)
{
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) return {std::vector<std::string>(kChannelCount, defaultUrl), {}};

    const Listing listing = ReadListing(*content);
    // Channels past the file's entries hold the filler, up to 99; a count
    // above 100 gives more only as far as the file supplies entries.
    ChannelFileContents read;
    read.entries.reserve(std::max<std::size_t>(listing.entries.size(), kChannelCount));
    read.entries.assign(listing.entries.begin(), listing.entries.end());
    if (read.entries.size() < kChannelCount) read.entries.resize(kChannelCount, kChannelFiller);

    read.result.contentLeftOut = listing.leftOut;
    if (read.result.contentLeftOut) {
        // Kept before anything can rewrite the file: the close would lose it.
        try {
            WriteFileAtomically(path + ".bak", *content);
            read.result.backupKept = true;
        } catch (const FileError& error) {
            read.result.backupFailed = error;
        }
    }
    return read;
}

void WriteChannelFile(std::span<const std::string> entries, const std::string& path)
{
    std::string content = std::to_string(entries.size()) + "\r\n";
    for (const std::string& entry : entries) content += WithoutLineBreaks(entry) + "\r\n";
    WriteFileAtomically(path, content);
}

}  // namespace core
