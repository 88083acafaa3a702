#pragma once

#include "core/ScreenRect.h"

#include <optional>
#include <string>

namespace core {

inline constexpr const char* kPlacementFileName = "Korvane.ini";

// The placement file's numbers: a window's outer bounds in screen pixels.
// One the file does not supply (no file, too few numbers, or something else
// before them) is none, and the window keeps its own.
struct PlacementFile {
    std::optional<int> Left;
    std::optional<int> Top;
    std::optional<int> Width;
    std::optional<int> Height;
    bool operator==(const PlacementFile&) const = default;
};

// Reads Left, Top, Width and Height, in that order, each as far as the one
// before was there.
PlacementFile ReadPlacementFile(const std::string& path = kPlacementFileName);

// Writes the four bounds, one per line, CR LF after each. Throws FileError
// (the old file untouched) when the file cannot be written.
void WritePlacementFile(const ScreenRect& bounds, const std::string& path = kPlacementFileName);

}  // namespace core
