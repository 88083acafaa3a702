/*
 * Intersects the window's top strip with one work area at a time and accepts the first overlap
 * that is large enough. Parts on different areas are not added up.
 */
#include "core/TitleBarReach.h"

#include <algorithm>
#include <cstdint>

namespace core {

bool TitleBarReachable(const ScreenRect& window, const std::vector<ScreenRect>& workAreas)
{
    // 64-bit: the bounds come from a file and may lie near the limits of int.
    using Wide = std::int64_t;
    const Wide width = window.Width, height = window.Height;
    if (width <= 0 || height <= 0) return false;
    const Wide stripHeight = std::min<Wide>(height, kGrabHeight);
    const Wide needWidth = std::min<Wide>(width, kGrabWidth);
    const Wide left = window.Left, top = window.Top;
    for (const ScreenRect& area : workAreas) {
        const Wide x0 = std::max<Wide>(left, area.Left);
        const Wide x1 = std::min<Wide>(left + width, Wide{area.Left} + area.Width);
        const Wide y0 = std::max<Wide>(top, area.Top);
        const Wide y1 = std::min<Wide>(top + stripHeight, Wide{area.Top} + area.Height);
        // Without overlap a difference is zero or negative and fails, as both needs are positive.
        // A window 800 wide at -740 shows 60 pixels of an area starting at 0, too few; at -736 it
        // shows 64.
        if (x1 - x0 >= needWidth && y1 - y0 >= stripHeight) return true;
    }
    return false;
}

}  // namespace core
