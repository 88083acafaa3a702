/*
 * Checks core::TitleBarReachable, which judges from a window's rectangle and the monitors' work
 * areas whether enough of the window's top strip can be grabbed. One table runs against a fixed
 * pair of areas, with rectangles given as x, y, width and height. The last test passes no areas at
 * all.
 */
#include "core/TitleBarReach.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using core::ScreenRect;

// Two monitors side by side, the left one with a 30-pixel panel along its top
// (its work area starts below the panel).
const std::vector<ScreenRect> kAreas{{0, 30, 1600, 1170}, {1600, 0, 1280, 1024}};

// Overlaps are not added up across monitors: the 40 x 10 window at x 1590 has 10 columns on the
// left area and 30 on the right, and still fails.
TEST(TitleBarReachTest, AWindowCountsAsReachableOnlyWithEnoughOfItsTopStripInOneWorkArea)
{
    struct Case {
        ScreenRect window;
        bool reachable;
        const char* what;
    };
    // The limit traced: the left area ends at x 1600 and at y 30 + 1170 = 1200, so a window at
    // (1536, 1184) has 64 columns and 16 rows inside. One pixel further either way fails.
    const Case cases[] = {
        {{305, 250, 939, 707}, true, "the designed placement"},
        {{900, 700, 700, 500}, true, "against the bottom-right edge"},
        {{-40, 100, 700, 500}, true, "partly off the left edge"},
        {{1536, 1184, 700, 500}, true, "exactly 64 x 16 of the strip inside"},
        {{1537, 1184, 700, 500}, false, "63 pixels of the strip's width inside"},
        {{1536, 1185, 700, 500}, false, "15 rows of the strip inside"},
        {{1590, 1190, 700, 500}, false, "overlapping by a 10 x 10 corner"},
        {{-690, -490, 700, 500}, false, "the top-left corner only"},
        {{100, 10, 700, 500}, false, "the title bar under the panel"},
        {{100, 20, 700, 500}, false, "the title bar half under the panel"},
        {{100, 30, 700, 500}, true, "just below the panel"},
        {{1560, 500, 700, 500}, true, "across two monitors, enough on the right one"},
        {{1570, 1100, 100, 500}, false, "across two monitors, too little on each"},
        {{-30000, -30000, 939, 707}, false, "on no monitor"},
        {{200, 300, 40, 10}, true, "smaller than the grab area, wholly inside"},
        {{1590, 300, 40, 10}, false, "smaller than the grab area, cut by the edge"},
        {{200, 300, 0, 707}, false, "no width"},
        {{200, 300, 939, -5}, false, "a negative height"},
        {{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, false, "bounds near the limits of int"},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         false,
         "reaching from the far corner to just short of the screen"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::TitleBarReachable(c.window, kAreas), c.reachable) << c.what;
}

TEST(TitleBarReachTest, WithoutWorkAreasNothingIsReachable)
{
    EXPECT_FALSE(core::TitleBarReachable({305, 250, 939, 707}, {}));
}

}  // namespace
