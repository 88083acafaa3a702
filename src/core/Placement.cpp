#include "core/Placement.h"

#include "core/AtomicFile.h"
#include "core/DecimalScan.h"

#include <array>
#include <optional>

namespace core {

void ReadPlacementFile(PlacementTarget& window, const std::string& path)
{
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) return;

    std::array<std::optional<int>, 4> values;  // Left, Top, Width, Height
    std::size_t pos = 0;
    for (auto& value : values) {
        value = ScanDecimal(*content, pos);
        if (!value) break;
    }
    if (values[2]) window.SetWidth(*values[2]);
    if (values[3]) window.SetHeight(*values[3]);
    if (values[0]) window.SetLeft(*values[0]);
    if (values[1]) window.SetTop(*values[1]);
}

void WritePlacementFile(const PlacementTarget& window, const std::string& path)
{
    std::string content;
    for (const int value : {window.GetLeft(), window.GetTop(), window.GetWidth(), window.GetHeight()})
        content += std::to_string(value) + "\r\n";
    WriteFileAtomically(path, content);
}

}  // namespace core
