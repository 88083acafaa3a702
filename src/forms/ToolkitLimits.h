#pragma once

#include <algorithm>
#include <cstdint>

namespace forms {

// What the window system takes: X11 keeps a window's position in 16 signed
// bits and its size in 15 (as do cairo's surfaces). A number past these is
// not refused but wraps, or fails later with errors on standard error, so
// every size and position the forms hand the toolkit is brought within them.
inline constexpr int kLargestToolkitSize = 32767;
inline constexpr int kFarthestToolkitPosition = 32767;

constexpr int ToolkitSize(std::int64_t value, int smallest = 0, int largest = kLargestToolkitSize)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, smallest, std::max(smallest, largest)));
}

constexpr int ToolkitPosition(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, -kFarthestToolkitPosition - 1, kFarthestToolkitPosition));
}

// The largest width and height worth giving a window or a control: those of
// all monitors together. More shows nothing more, yet the toolkit draws a
// window at its full size, and a window of 32767 x 32767 takes the X server
// a minute and gigabytes; a window manager would not allow it either.
struct ScreenSize {
    int Width;
    int Height;
};
ScreenSize LargestUsefulSize();

}  // namespace forms
