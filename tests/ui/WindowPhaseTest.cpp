// The steps of a window's first showing, fed the window system's reports in
// the orders they can come in: which maximise is the window manager's own
// and undone, and which is the person's and kept.

#include "forms/WindowPhase.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using forms::WindowPhase;

// The two maximises differ in the flag that Feed passes to Maximised: true for a window as large
// as the screen, false for a smaller one.
enum class Report { Show, Map, ScreenSizedMaximise, SmallMaximise, Unmaximise };

// A row is one report with both of its effects: the answer the call gives and the phase it leaves
// behind.
struct Step {
    Report report;
    bool acted;  // a maximise undone, or the shown rectangle given back
    WindowPhase after;
};

// Shown and Mapped are given no answer here, so their rows in the tables must carry false in
// `acted`.
bool Feed(forms::WindowPhases& phases, Report report)
{
    switch (report) {
    case Report::Show:
        phases.Shown();
        return false;
    case Report::Map:
        phases.Mapped();
        return false;
    case Report::ScreenSizedMaximise:
        return phases.Maximised(true);
    case Report::SmallMaximise:
        return phases.Maximised(false);
    case Report::Unmaximise:
        return phases.Unmaximised();
    }
    // Reached only by a value outside the enumerators; each listed report returns from the switch.
    return false;
}

// A map that comes while a maximise is being undone leaves the phase at UndoingMaximise, yet it
// must be remembered. With it, the following Unmaximise leads to Managed, and the next
// screen-sized maximise is kept; without it, the same Unmaximise leads back to Placing, where such
// a maximise is undone again. Two cases with nearly the same steps hold these paths apart.
TEST(WindowPhaseTest, OnlyAScreenSizedWindowsMaximiseWhilePlacingIsUndone)
{
    constexpr auto Hidden = WindowPhase::Hidden;
    constexpr auto Placing = WindowPhase::Placing;
    constexpr auto Undoing = WindowPhase::UndoingMaximise;
    constexpr auto Managed = WindowPhase::Managed;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a maximise after the map is the person's",
         {{Report::Show, false, Placing},
          {Report::Map, false, Managed},
          {Report::ScreenSizedMaximise, false, Managed},
          {Report::Unmaximise, false, Managed}}},
        {"the map does not end the undoing of a maximise reported before it",
         {{Report::Show, false, Placing},
          {Report::ScreenSizedMaximise, true, Undoing},
          {Report::Map, false, Undoing},
          {Report::Unmaximise, true, Managed},
          {Report::ScreenSizedMaximise, false, Managed}}},
        {"restored before the map, the window is still being placed",
         {{Report::Show, false, Placing},
          {Report::ScreenSizedMaximise, true, Undoing},
          {Report::Unmaximise, true, Placing},
          {Report::ScreenSizedMaximise, true, Undoing},
          {Report::Map, false, Undoing},
          {Report::Unmaximise, true, Managed}}},
        {"a smaller window's maximise reported before the map is the person's",
         {{Report::Show, false, Placing},
          {Report::SmallMaximise, false, Placing},
          {Report::Map, false, Managed},
          {Report::Unmaximise, false, Managed}}},
        {"a maximise reported twice while undoing is undone once",
         {{Report::Show, false, Placing},
          {Report::ScreenSizedMaximise, true, Undoing},
          {Report::ScreenSizedMaximise, false, Undoing},
          {Report::Unmaximise, true, Placing}}},
        {"nothing is undone before the first show",
         {{Report::ScreenSizedMaximise, false, Hidden},
          {Report::Unmaximise, false, Hidden},
          {Report::Show, false, Placing}}},
        {"showing again after the map places nothing",
         {{Report::Show, false, Placing},
          {Report::Map, false, Managed},
          {Report::Show, false, Managed},
          {Report::ScreenSizedMaximise, false, Managed}}},
    };
    for (const Case& c : cases) {
        // A new object starts in Hidden, which the case without a first Show relies on.
        forms::WindowPhases phases;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Feeding comes first because it moves the phase that the next check reads.
            EXPECT_EQ(Feed(phases, step.report), step.acted) << c.what << ", step " << i;
            EXPECT_EQ(phases.Phase(), step.after) << c.what << ", step " << i;
        }
    }
}

// Three fifths of the area's 1 872 000 pixels is 1 123 200. A window of 1200 x 936 has just that
// many and covers; with 935 rows it has 1 122 000 and does not. The designed 939 x 707 comes to
// 663 873, about a third.
TEST(WindowPhaseTest, AWindowCoversMostOfTheWorkAreaFromThreeFifthsOfItsPixelsOn)
{
    const core::ScreenRect area{0, 30, 1600, 1170};  // 1 872 000 pixels below a panel
    struct Case {
        core::ScreenRect window;
        bool covers;
        const char* what;
    };
    // The last row guards the arithmetic: INT_MAX times INT_MAX is about 4.6e18, which overflows
    // an int, and five times that overflows a signed 64-bit number too.
    const Case cases[] = {
        {{305, 250, 939, 707}, false, "the designed placement"},
        {{0, 0, 1600, 1200}, true, "the whole screen, as a maximised close saves it"},
        {{0, 30, 1200, 936}, true, "exactly three fifths"},
        {{0, 30, 1200, 935}, false, "a row less than three fifths"},
        {{0, 30, 1600, 0}, false, "no height"},
        {{0, 0, INT_MAX, INT_MAX}, true, "as large as the file can make it"},
    };
    for (const Case& c : cases) EXPECT_EQ(forms::CoversMostOf(c.window, area), c.covers) << c.what;
}

}  // namespace
