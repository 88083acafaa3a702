#pragma once

#include <string>

namespace core {

inline constexpr const char* kPlacementFileName = "Korvane.ini";

// A window's outer bounds in screen pixels, each readable and writable as a
// change of its own (a size change may run the window's layout at once).
class PlacementTarget {
public:
    virtual ~PlacementTarget() = default;
    virtual int GetLeft() const = 0;
    virtual int GetTop() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
};

// Reads Left, Top, Width, Height and applies them in the order Width, Height,
// Left, Top. Without a file nothing changes; values the file does not supply
// (too few numbers, or something else before them) keep the window's value.
void ReadPlacementFile(PlacementTarget& window, const std::string& path = kPlacementFileName);

// Writes the four bounds, one per line, CR LF after each. Throws FileError
// (the old file untouched) when the file cannot be written.
void WritePlacementFile(const PlacementTarget& window, const std::string& path = kPlacementFileName);

}  // namespace core
