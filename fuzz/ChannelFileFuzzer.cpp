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

// The file's lines as a text editor shows them: LF or CR LF ends a line, and
// a last line without an end still counts.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The count on the first line as scanf's "%d" reads it, when the C library
// can say: nullopt when there is no number, and no answer (false) when the
// digits run so long that the C library's overflow behaviour would decide.
bool ScanfCount(const std::vector<std::string>& lines, std::optional<int>& count)
{
    count.reset();
    if (lines.empty()) return true;
    const std::string& first = lines.front();
    int value = 0;
    int end = 0;
    if (std::sscanf(first.c_str(), "%d%n", &value, &end) != 1) return true;
    int digits = 0;
    for (int i = end - 1;
         i >= 0 && first[static_cast<std::size_t>(i)] >= '0' && first[static_cast<std::size_t>(i)] <= '9';
         --i)
        ++digits;
    if (digits > 9) return false;
    count = value;
    return true;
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
    core::ReadChannelFile(table, "about:blank", path);

    const std::vector<std::string> lines = Lines(bytes);
    const int available = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
    Require(table.Count() >= core::kChannelCount, "never fewer than 100 channels");
    Require(table.Count() <= std::max(core::kChannelCount, available),
            "past channel 99, no more entries than the file has lines after the count");

    std::optional<int> count;
    if (ScanfCount(lines, count)) {
        const bool readable = count && *count >= 0;
        Require(folder.Exists("urls.txt.bak") == !readable,
                "a backup exactly when the count line is missing, not a number or negative");
        if (readable) {
            const int supplied = std::min(*count, available);
            Require(table.Count() == std::max(core::kChannelCount, supplied),
                    "as many entries as the count says, at least 100, at most the lines there are");
            for (int i = 0; i < table.Count(); ++i)
                Require(table.items[static_cast<std::size_t>(i)] ==
                            (i < supplied ? lines[static_cast<std::size_t>(i) + 1] : core::kChannelFiller),
                        "entries are the lines after the count in order, then the filler");
        }
    }
    if (folder.Exists("urls.txt.bak")) {
        const std::optional<std::string> backup = core::ReadWholeFile(folder.File("urls.txt.bak"));
        Require(backup == bytes, "the backup holds the file's bytes unchanged");
    }

    // What the reader gives, written and read back, gives the same table, and
    // writing that again gives the same bytes.
    const std::string copy = folder.File("copy.txt");
    core::WriteChannelFile(table, copy);
    VectorList again;
    core::ReadChannelFile(again, "about:blank", copy);
    Require(again.items == table.items, "a table written and read back is the same table");
    Require(!folder.Exists("copy.txt.bak"), "a written file never needs a backup");
    const std::optional<std::string> written = core::ReadWholeFile(copy);
    core::WriteChannelFile(again, copy);
    Require(core::ReadWholeFile(copy) == written, "writing what was read back gives the same bytes");
    return 0;
}
