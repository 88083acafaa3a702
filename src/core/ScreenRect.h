#pragma once

namespace core {

// A rectangle in screen pixels: a window's outer bounds or a monitor's work
// area.
struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const ScreenRect&) const = default;
};

}  // namespace core
