// The channel file reader over any bytes as urls.txt, and the writer over any
// table. What must hold is stated from the file's format, not from the
// reader's code: the file is a count and then tokens separated by white
// space, and the reader gives each token to the next channel wherever that
// is what the file says (a file whose entry lines hold one token each, or a
// hand-written file with words on the count's line); and what the writer
// writes, one line an entry after the count, reads back as the same table.
#include "Require.h"
#include "ScratchFolder.h"
#include "core/AtomicFile.h"
#include "core/ChannelFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Table = std::vector<std::string>;

// White space as formatted reading counts it.
constexpr std::string_view kSpace = " \t\n\r\v\f";

struct Token {
    std::string_view text;
    std::size_t end;  // where it ends in the file
};

std::vector<Token> Tokens(std::string_view bytes)
{
    std::vector<Token> tokens;
    for (std::size_t start = bytes.find_first_not_of(kSpace); start != std::string_view::npos;) {
        const std::size_t end = std::min(bytes.find_first_of(kSpace, start), bytes.size());
        tokens.push_back({bytes.substr(start, end - start), end});
        start = bytes.find_first_not_of(kSpace, end);
    }
    return tokens;
}

// The lines of `bytes`: LF or CR LF ends one, and a last line without an
// end still counts.
std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A count as "%d" reads a token that is a number and nothing else: a sign,
// then digits, within 32 bits. None when the token is anything else.
std::optional<long long> Count(std::string_view token)
{
    std::size_t at = token.empty() || (token[0] != '+' && token[0] != '-') ? 0 : 1;
    if (at == token.size()) return std::nullopt;
    long long value = 0;
    for (; at < token.size(); ++at) {
        if (token[at] < '0' || token[at] > '9') return std::nullopt;
        value = value * 10 + (token[at] - '0');
        if (value > INT_MAX) return std::nullopt;
    }
    return token[0] == '-' ? -value : value;
}

bool OneToken(std::string_view text)
{
    return !text.empty() && text.find_first_of(kSpace) == std::string_view::npos;
}

// Checks the table against the token rule where the file defines it: a
// count that is a number, then entries that are one token each (at most 255
// bytes, no zero byte). Entries written by hand on the count's line are
// words; otherwise each line after the count's line holds one entry, and
// only files where each of those lines is one token read as tokens too.
void CheckTokenRule(std::string_view bytes, const Table& table, const core::ChannelFileReadResult& result)
{
    const std::vector<Token> tokens = Tokens(bytes);
    if (tokens.empty()) {
        Require(!result.contentLeftOut, "a file of white space leaves nothing out");
        Require(table == std::vector<std::string>(core::kChannelCount, core::kChannelFiller),
                "a file of white space gives every channel the filler");
        return;
    }
    const std::optional<long long> count = Count(tokens[0].text);
    if (!count || *count < 0) return;
    const std::size_t n = static_cast<std::size_t>(*count);
    const std::size_t supplied = std::min(n, tokens.size() - 1);
    for (std::size_t i = 1; i <= supplied; ++i)
        if (tokens[i].text.size() > 255 || tokens[i].text.find('\0') != std::string_view::npos) return;

    const std::string_view afterCount = bytes.substr(tokens[0].end);
    const std::size_t lineEnd = std::min(afterCount.find('\n'), afterCount.size());
    const bool wordsOnTheCountsLine =
        afterCount.substr(0, lineEnd).find_first_not_of(kSpace) != std::string_view::npos;
    if (!wordsOnTheCountsLine) {
        const std::vector<std::string_view> lines =
            Lines(lineEnd < afterCount.size() ? afterCount.substr(lineEnd + 1) : std::string_view());
        for (std::size_t i = 0; i < std::min(n, lines.size()); ++i)
            if (!OneToken(lines[i]))
                return;  // an entry line that is no single token: the reader's own choice
    }

    for (std::size_t i = 0; i < supplied; ++i)
        Require(table.at(i) == tokens[i + 1].text, "the i-th token after the count is channel i's entry");
    Require(result.contentLeftOut == (tokens.size() - 1 > n),
            "tokens past the count are left out, and only they");
    if (supplied < n) return;  // the file ends before its count: the rest is the reader's own choice
    Require(table.size() == std::max(n, static_cast<std::size_t>(core::kChannelCount)),
            "the table holds the count's entries, at least 100");
    for (std::size_t i = n; i < table.size(); ++i)
        Require(table[i] == core::kChannelFiller, "channels past the count hold the filler");
}

std::string WithoutCrLf(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// A table made of the input: its pieces between zero bytes are the entries
// of channels 00 on; at least 100 of them, the missing ones empty.
Table TableOf(std::string_view bytes)
{
    Table table;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        table.emplace_back(bytes.substr(start, end - start));
        if (end == bytes.size()) break;
        start = end + 1;
    }
    if (table.size() < static_cast<std::size_t>(core::kChannelCount)) table.resize(core::kChannelCount);
    return table;
}

const ScratchFolder& Folder()
{
    static const ScratchFolder folder;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ScratchFolder& folder = Folder();

    // The bytes as a channel file.
    folder.Remove("urls.txt.bak");
    const std::string path = folder.Put("urls.txt", bytes);
    const auto [table, result] = core::ReadChannelFile("about:blank", path);
    Require(table.size() >= static_cast<std::size_t>(core::kChannelCount), "never fewer than 100 channels");
    for (const std::string& entry : table)
        Require(entry.find('\n') == std::string::npos, "an entry never spans lines");
    Require(result.MayRewrite() && result.backupKept == result.contentLeftOut,
            "a backup exactly when something was left out");
    Require(folder.Exists("urls.txt.bak") == result.backupKept, "the backup is there when it says so");
    if (result.backupKept)
        Require(core::ReadWholeFile(folder.File("urls.txt.bak")) == bytes,
                "the backup holds the file's bytes unchanged");
    Require(core::ReadWholeFile(path) == bytes, "reading leaves the file as it was");
    CheckTokenRule(bytes, table, result);

    // The bytes as a table: written, it is the count and one line an entry
    // (less the line ends inside one), each ended by CR LF; read back, it is
    // the same table.
    const Table written = TableOf(bytes);
    const std::string copy = folder.File("copy.txt");
    folder.Remove("copy.txt.bak");
    core::WriteChannelFile(written, copy);
    std::string expected = std::to_string(written.size()) + "\r\n";
    for (const std::string& entry : written) expected += WithoutCrLf(entry) + "\r\n";
    Require(core::ReadWholeFile(copy) == expected, "the writer writes the count, then an entry a line");
    const auto [again, reread] = core::ReadChannelFile("about:blank", copy);
    Require(!reread.contentLeftOut && !folder.Exists("copy.txt.bak"), "a written file leaves nothing out");
    Require(again.size() == written.size(), "a table written and read back is as long");
    for (std::size_t i = 0; i < written.size(); ++i)
        Require(again[i] == WithoutCrLf(written[i]), "a table written and read back is the same");
    return 0;
}
