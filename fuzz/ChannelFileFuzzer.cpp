// The channel file reader over any bytes as urls.txt.
#include "Require.h"
#include "ScratchFolder.h"
#include "core/AtomicFile.h"
#include "core/ChannelFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The window's hidden list box: empty when the file is read.
class VectorList : public core::TextList {
public:
    std::vector<std::string> items;
    int Count() const override { return static_cast<int>(items.size()); }
    std::string Get(int index) const override { return items.at(static_cast<std::size_t>(index)); }
    void Put(int index, const std::string& text) override
    {
        Require(index >= 0 && index <= Count(), "the reader puts entries in order, without gaps");
        if (index == Count())
            items.push_back(text);
        else
            items[static_cast<std::size_t>(index)] = text;
    }
};

constexpr std::string_view kSpace = " \t\n\r\v\f";

bool Blank(std::string_view text) { return text.find_first_not_of(kSpace) == std::string_view::npos; }

// The lines as a text editor shows them: LF or CR LF ends a line, and a last
// line without an end still counts.
std::vector<std::string> Lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string line(bytes.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Words(std::string_view bytes)
{
    std::vector<std::string> words;
    for (std::size_t start = bytes.find_first_not_of(kSpace); start != std::string_view::npos;) {
        const std::size_t end = std::min(bytes.find_first_of(kSpace, start), bytes.size());
        words.emplace_back(bytes.substr(start, end - start));
        start = bytes.find_first_not_of(kSpace, end);
    }
    return words;
}

// What the file lists, worked out independently of the reader: the count as
// scanf's "%d" reads it, then the lines after the count's line when nothing
// else stands on it, or else the words after the count.
struct Expected {
    bool known = false;  // false: the count's digits run so long that scanf's overflow decides
    std::vector<std::string> entries;
    bool leftOut = false;
};

Expected Expect(const std::string& bytes)
{
    Expected expected;
    int count = 0;
    int end = 0;
    if (std::sscanf(bytes.c_str(), "%d%n", &count, &end) != 1 || count < 0) {
        expected.known = true;
        expected.leftOut = !Blank(bytes);
        return expected;
    }
    int digits = 0;
    for (int i = end - 1;
         i >= 0 && bytes[static_cast<std::size_t>(i)] >= '0' && bytes[static_cast<std::size_t>(i)] <= '9';
         --i)
        ++digits;
    if (digits > 9) return expected;
    expected.known = true;

    const std::string_view rest = std::string_view(bytes).substr(static_cast<std::size_t>(end));
    const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
    std::vector<std::string> listed;
    if (Blank(rest.substr(0, lineEnd))) {
        listed = Lines(lineEnd < rest.size() ? rest.substr(lineEnd + 1) : std::string_view());
        for (std::size_t i = static_cast<std::size_t>(count); i < listed.size(); ++i)
            expected.leftOut = expected.leftOut || !Blank(listed[i]);
    } else {
        listed = Words(rest);
        expected.leftOut = listed.size() > static_cast<std::size_t>(count);
    }
    listed.resize(std::min(listed.size(), static_cast<std::size_t>(count)));
    expected.entries = listed;
    return expected;
}

std::string WithoutCrLf(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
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
    folder.Remove("urls.txt.bak");
    const std::string path = folder.Put("urls.txt", bytes);

    VectorList table;
    const core::ChannelFileReadResult result = core::ReadChannelFile(table, "about:blank", path);

    Require(table.Count() >= core::kChannelCount, "never fewer than 100 channels");
    for (const std::string& entry : table.items)
        Require(entry.find('\n') == std::string::npos, "an entry never spans lines");
    Require(result.MayRewrite() && result.backupKept == result.contentLeftOut,
            "a backup exactly when something was left out");
    Require(folder.Exists("urls.txt.bak") == result.backupKept, "the backup is there when it says so");
    if (result.backupKept)
        Require(core::ReadWholeFile(folder.File("urls.txt.bak")) == bytes,
                "the backup holds the file's bytes unchanged");

    const Expected expected = Expect(bytes);
    if (expected.known) {
        Require(result.contentLeftOut == expected.leftOut, "left out exactly what the count does not reach");
        const std::size_t supplied = expected.entries.size();
        Require(table.items.size() == std::max<std::size_t>(core::kChannelCount, supplied),
                "as many entries as the file supplies up to its count, at least 100");
        for (std::size_t i = 0; i < table.items.size(); ++i)
            Require(table.items[i] == (i < supplied ? expected.entries[i] : core::kChannelFiller),
                    "the entries the file lists in order, then the filler");
    }

    // What the reader gives, written and read back, gives the same table (less
    // CR inside an entry, which a line cannot hold), and writing that again
    // gives the same bytes.
    const std::string copy = folder.File("copy.txt");
    core::WriteChannelFile(table, copy);
    VectorList again;
    const core::ChannelFileReadResult reread = core::ReadChannelFile(again, "about:blank", copy);
    Require(!reread.contentLeftOut && !folder.Exists("copy.txt.bak"), "a written file leaves nothing out");
    Require(again.items.size() == table.items.size(), "a table written and read back is as long");
    for (std::size_t i = 0; i < table.items.size(); ++i)
        Require(again.items[i] == WithoutCrLf(table.items[i]), "a table written and read back is the same");
    const std::optional<std::string> written = core::ReadWholeFile(copy);
    core::WriteChannelFile(again, copy);
    Require(core::ReadWholeFile(copy) == written, "writing what was read back gives the same bytes");
    return 0;
}
