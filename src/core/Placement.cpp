/*
 * Keeps a window's bounds as four decimal numbers. The file holds no names, so reader and writer
 * must go through the fields in the same order.
 */
#include "core/Placement.h"

#include "core/AtomicFile.h"
#include "core/DecimalScan.h"

namespace core {

PlacementFile ReadPlacementFile(const std::string& path)
{
    PlacementFile file;
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) return file;
    std::size_t pos = 0;
    for (std::optional<int>* value : {&file.Left, &file.Top, &file.Width, &file.Height}) {
        *value = ScanDecimal(*content, pos);
        // Stopping leaves this field and the later ones empty, so no number lands in the wrong
        // field.
        if (!*value) break;
    }
    return file;
}

void WritePlacementFile(const ScreenRect& bounds, const std::string& path)
{
    std::string content;
    for (const int value : {bounds.Left, bounds.Top, bounds.Width, bounds.Height})
        content += std::to_string(value) + "\r\n";
    WriteFileAtomically(path, content);
}

}  // namespace core
