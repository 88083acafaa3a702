// The program in a Wayland session, as GNOME starts one, with XWayland and
// without: started and closed by a person again and again, the placement
// file stays as it was; maximised and closed, it keeps what the window
// system lets it keep.

#include "support/LocalServer.h"
#include "support/ProgramDriver.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/WaylandSession.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using XWayland = WaylandSession::XWayland;

// X keysyms of the keys pressed.
constexpr unsigned kAlt = 0xffe9, kF4 = 0xffc1, kSuper = 0xffeb, kUp = 0xff52;

// The page the program shows: it reports, whenever it is on show and its
// size changes, the size it has (the pane's, so the layout rule's client
// size less the controls around it) in the path it asks for.
constexpr const char* kReportingPage = R"(<title>size</title><script>
function report() {
  if (document.visibilityState === 'visible')
    fetch('/seen/' + innerWidth + 'x' + innerHeight).catch(() => {});
}
addEventListener('resize', report);
document.addEventListener('visibilitychange', report);
report();
</script>)";

// The pane's size for a client area of this size: the layout rule leaves
// 88 pixels on the left and 96 above it, 32 below.
std::string PaneSeen(int clientWidth, int clientHeight)
{
    return "/seen/" + std::to_string(clientWidth - 88) + "x" + std::to_string(clientHeight - 128);
}

std::string Placement(int left, int top, int width, int height)
{
    return std::to_string(left) + "\r\n" + std::to_string(top) + "\r\n" + std::to_string(width) + "\r\n" +
           std::to_string(height) + "\r\n";
}

class WindowSystemTest : public ::testing::TestWithParam<XWayland> {
protected:
    TempDir dir;
    LocalServer server;
    std::unique_ptr<WaylandSession> session;

    void SetUp() override
    {
        if (!WaylandSession::Available(GetParam())) GTEST_SKIP() << "mutter (or Xwayland) is not installed";
        session = std::make_unique<WaylandSession>(GetParam());
        ASSERT_TRUE(session->Ready()) << session->Log();
        server.Page("/tv", kReportingPage);
        WriteBytes("urls.txt", "2\r\nabout:blank\r\n" + server.Url("/tv") + "\r\n");
    }

    bool WithXWayland() const { return GetParam() == XWayland::With; }

    // Starts the program in the session and waits until its page is on
    // show; `extra` changes the session's environment further.
    std::unique_ptr<ProgramDriver> Start(const ProgramEnvironment& extra = {})
    {
        const ProgramPlace place = ProgramPlace::Session(*session);
        const std::string before = server.LastPathUnder("/seen/");
        const int requests = before.empty() ? 0 : server.Requests(before);
        auto program = std::make_unique<ProgramDriver>(place, ProgramLaunch{.environment = extra});
        // Channel 01 holds the page: tuned to with the remote, as from
        // another program of the session, again until the window takes it
        // (the remote is refused until the window is on show).
        const int asked = server.Requests("/tv");
        for (int tries = 0; tries < 30 && server.Requests("/tv") == asked; ++tries) {
            ProgramDriver::RunToEnd(place, {.arguments = {"--remote", "01"}, .environment = extra});
            PumpUntil([&] { return server.Requests("/tv") > asked; }, 2s, "the page asked for");
        }
        EXPECT_TRUE(PumpUntil(
            [&] {
                const std::string seen = server.LastPathUnder("/seen/");
                return !seen.empty() && (seen != before || server.Requests(seen) > requests);
            },
            60s, "the page on show"))
            << "page asked for " << server.Requests("/tv") << " times; " << program->ErrorOutput();
        return program;
    }

    // Closes the program as a person does (Alt+F4) and waits for its end.
    void CloseByKeyboard(ProgramDriver& program)
    {
        ASSERT_TRUE(session->PressKeys({kAlt, kF4}));
        EXPECT_EQ(program.ExitStatus(60s), 0) << "after Alt+F4";
        // Nothing on standard error at a start or a close.
        EXPECT_EQ(program.ErrorOutput(), "");
    }

    std::string SeenUntil(const std::string& wanted)
    {
        PumpUntil([&] { return server.LastPathUnder("/seen/") == wanted; }, 60s, wanted);
        return server.LastPathUnder("/seen/");
    }
};

TEST_P(WindowSystemTest, FiveStartsAndClosesLeaveThePlacementFileAsItWas)
{
    const std::string placement = Placement(200, 150, 700, 500);
    WriteBytes("Korvane.ini", placement);
    for (int run = 1; run <= 5; ++run) {
        const auto program = Start();
        if (WithXWayland()) {
            // On the X display, framed and at the saved place: the X11 rules
            // hold as on X11 itself.
            const auto screen = session->XScreen();
            XWindows::Window window = 0;
            EXPECT_TRUE(PumpUntil(
                [&] {
                    const auto shown = screen->ShownWindowsOf(program->Pid());
                    window = shown.empty() ? 0 : shown.front();
                    return window && screen->Framed(window) &&
                           screen->FrameOrigin(window) == std::pair{200, 150};
                },
                30s, "the framed window"))
                << "start " << run << ": frame at " << (window ? screen->FrameOrigin(window).first : -1)
                << "," << (window ? screen->FrameOrigin(window).second : -1);
        } else {
            // The window's own size is the saved one: the toolkit's frame
            // (its shadow, its title bar) is not counted in.
            EXPECT_EQ(SeenUntil(PaneSeen(700, 500)), PaneSeen(700, 500)) << "start " << run;
        }
        CloseByKeyboard(*program);
        ASSERT_EQ(ReadBytes("Korvane.ini"), placement) << "start " << run;
    }
}

TEST_P(WindowSystemTest, AMaximisedCloseKeepsWhatTheWindowSystemLetsItKeep)
{
    WriteBytes("Korvane.ini", Placement(200, 150, 700, 500));
    auto program = Start();
    ASSERT_TRUE(session->PressKeys({kSuper, kUp}));
    // Maximised: the whole monitor's width is the window's.
    EXPECT_TRUE(PumpUntil([&] { return server.LastPathUnder("/seen/").rfind("/seen/1512x", 0) == 0; }, 60s,
                          "the maximised window's page"))
        << server.LastPathUnder("/seen/");
    CloseByKeyboard(*program);
    if (!WithXWayland()) {
        // Its position cannot be read: the size from before the maximise is
        // kept, with the position the file gave.
        EXPECT_EQ(ReadBytes("Korvane.ini"), Placement(200, 150, 700, 500));
        return;
    }
    // On X11 the maximised rectangle, which the next start opens as a
    // normal window and saves again unchanged.
    const std::string maximised = ReadBytes("Korvane.ini");
    EXPECT_EQ(maximised.substr(0, 6), "0\r\n0\r\n");
    program = Start();
    CloseByKeyboard(*program);
    EXPECT_EQ(ReadBytes("Korvane.ini"), maximised);
}

TEST_P(WindowSystemTest, TheUsersOwnBackendIsTaken)
{
    // GDK_BACKEND=wayland in a session with XWayland: no X window, and the
    // file still as it was.
    WriteBytes("Korvane.ini", Placement(200, 150, 700, 500));
    const auto program = Start({{"GDK_BACKEND", "wayland"}});
    EXPECT_EQ(SeenUntil(PaneSeen(700, 500)), PaneSeen(700, 500));
    if (const auto screen = session->XScreen()) {
        EXPECT_TRUE(screen->ShownWindowsOf(program->Pid()).empty());
    }
    CloseByKeyboard(*program);
    EXPECT_EQ(ReadBytes("Korvane.ini"), Placement(200, 150, 700, 500));
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowSystemTest, ::testing::Values(XWayland::With, XWayland::Without),
                         [](const ::testing::TestParamInfo<XWayland>& info) {
                             return info.param == XWayland::With ? "WithXWayland" : "WithoutXWayland";
                         });

}  // namespace
