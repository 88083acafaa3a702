/*
 * Joins the monitors' rectangles into one and returns its size, held within 1 to 32767: two of
 * 1920 x 1080 side by side give 3840 x 1080.
 */
#include "forms/ToolkitLimits.h"

#include <gdk/gdk.h>

namespace forms {

ScreenSize LargestUsefulSize()
{
    GdkDisplay* display = gdk_display_get_default();
    const int monitors = display ? gdk_display_get_n_monitors(display) : 0;
    if (monitors == 0) return {kLargestToolkitSize, kLargestToolkitSize};
    GdkRectangle all{};
    for (int i = 0; i < monitors; ++i) {
        GdkRectangle monitor{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &monitor);
        // A union with the zeroed rectangle would wrongly stretch the result to the origin.
        if (i == 0)
            all = monitor;
        else
            gdk_rectangle_union(&all, &monitor, &all);
    }
    return {ToolkitSize(all.width, 1), ToolkitSize(all.height, 1)};
}

}  // namespace forms
