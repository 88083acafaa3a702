#pragma once

#include "core/ScreenRect.h"

#include <vector>

namespace core {

// The part of a window's top strip (its title bar) a person must be able to
// reach inside one work area to grab and move the window.
inline constexpr int kGrabWidth = 64;
inline constexpr int kGrabHeight = 16;

// Whether a window with outer bounds `window` can be grabbed by its title
// bar: some work area holds at least kGrabWidth x kGrabHeight of its top
// strip (all of the strip's width or height when the window is smaller).
// Overlapping a work area by a corner or an edge is not enough.
bool TitleBarReachable(const ScreenRect& window, const std::vector<ScreenRect>& workAreas);

}  // namespace core
