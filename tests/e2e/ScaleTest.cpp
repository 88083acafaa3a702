// The program on a display with twice the pixels (GDK_SCALE=2), under a
// window manager: the placement file counts logical pixels, all four of its
// numbers, and starting and closing leaves it as it was.

#include "support/ProgramDriver.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

class ScaleTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<ProgramDriver> program;
    XWindows::Window window = 0;

    // Starts the program at scale 2 and waits until the window manager has
    // framed its window with the frame's corner at `origin`, in the X
    // server's pixels.
    void StartAt(std::pair<int, int> origin)
    {
        program = std::make_unique<ProgramDriver>(ProgramPlace::TestDisplay(),
                                                  ProgramLaunch{.environment = {{"GDK_SCALE", "2"}}});
        XWindows& screen = program->X();
        EXPECT_TRUE(PumpUntil(
            [&] {
                const auto shown = screen.ShownWindowsOf(program->Pid());
                window = shown.empty() ? 0 : shown.front();
                return window && screen.Framed(window) && screen.FrameOrigin(window) == origin;
            },
            30s, "the framed window"))
            << (window ? std::to_string(screen.FrameOrigin(window).first) + "," +
                             std::to_string(screen.FrameOrigin(window).second)
                       : "no window")
            << " " << program->ErrorOutput();
    }

    // Closes it with the close box and waits for its end.
    void Close()
    {
        program->X().CloseBox(window);
        EXPECT_EQ(program->ExitStatus(30s), 0);
    }
};

TEST_F(ScaleTest, TenStartsAndClosesLeaveTheFileInLogicalPixels)
{
    const std::string placement = "100\r\n80\r\n600\r\n400\r\n";
    WriteBytes("Korvane.ini", placement);
    for (int run = 1; run <= 10; ++run) {
        StartAt({200, 160});
        Close();
        ASSERT_EQ(ReadBytes("Korvane.ini"), placement) << "start " << run;
    }
}

TEST_F(ScaleTest, AMaximisedCloseSavesTheScreenInLogicalPixels)
{
    // The virtual screen is 1600 x 1200 pixels: 800 x 600 logical ones.
    WriteBytes("Korvane.ini", "100\r\n80\r\n600\r\n400\r\n");
    StartAt({200, 160});
    program->X().Maximise(window);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return program->X().FrameOrigin(window) == std::pair{0, 0};
        },
        30s, "the maximise"));
    Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), "0\r\n0\r\n800\r\n600\r\n");

    // A normal window as large as the screen, and no larger: its frame, in
    // the window manager's pixels, is where the file says.
    StartAt({0, 0});
    Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), "0\r\n0\r\n800\r\n600\r\n");
}

}  // namespace
