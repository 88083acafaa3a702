#include "core/ChannelFile.h"

#include "core/AtomicFile.h"
#include "core/DecimalScan.h"

#include <vector>

namespace core {
namespace {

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

}  // namespace

void ReadChannelFile(TextList& table, const std::string& defaultUrl, const std::string& path)
{
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) {
        for (int i = 0; i < kChannelCount; ++i) table.Put(i, defaultUrl);
        return;
    }

    const std::vector<std::string_view> lines = SplitLines(*content);
    std::size_t pos = 0;
    const std::optional<int> count = lines.empty() ? std::nullopt : ScanDecimal(lines.front(), pos);
    if (!count || *count < 0) WriteFileAtomically(path + ".bak", *content);

    const long long wanted = count && *count > 0 ? *count : 0;
    const long long available = static_cast<long long>(lines.size()) - 1;
    const long long supplied = wanted < available ? wanted : available;
    for (long long i = 0; i < supplied || i < kChannelCount; ++i) {
        const int index = static_cast<int>(i);
        if (i < supplied)
            table.Put(index, std::string(lines[static_cast<std::size_t>(i) + 1]));
        else
            table.Put(index, kChannelFiller);
    }
}

void WriteChannelFile(const TextList& table, const std::string& path)
{
    const int count = table.Count();
    std::string content = std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) content += table.Get(i) + "\r\n";
    WriteFileAtomically(path, content);
}

}  // namespace core
