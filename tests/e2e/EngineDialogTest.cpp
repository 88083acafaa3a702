// What a page makes the engine open never holds the viewer: a file chooser
// is a window beside the main one and goes with its page.

#include "support/EngineWindowTest.h"
#include "support/ScreenInput.h"
#include "support/SpeedBound.h"

#include <cstring>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The toplevel windows on show whose type is `type`.
int ShownOfType(const char* type)
{
    int shown = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (std::strcmp(G_OBJECT_TYPE_NAME(w->data), type) == 0 &&
            gtk_widget_get_visible(GTK_WIDGET(w->data)))
            ++shown;
    g_list_free(windows);
    return shown;
}

const char* const kFilePage =
    "<title>file</title><style>body{margin:0}input{position:fixed;left:0;top:0;width:100vw;height:100vh}"
    "</style><input type=file>";

class EngineDialogTest : public EngineWindowTest {};

TEST_F(EngineDialogTest, AFileChooserLeavesTheKeypadWorkingAndGoesWithItsPage)
{
    ShowPage(kFilePage);
    GtkWidget* view = GTK_WIDGET(View());
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (ShownOfType("GtkFileChooserDialog") == 0) ScreenClick(view, 300, 200);
            PumpUntil([&] { return ShownOfType("GtkFileChooserDialog") > 0; }, 3s);
            return ShownOfType("GtkFileChooserDialog") > 0;
        },
        30s));
    // Without a window manager the chooser may lie over the keypad: the
    // key is pressed as its click handler.
    Form1->Button6.Click();  // "1": channel 01
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_EQ(Form1->Edit2.Text(), "01");
    EXPECT_TRUE(PumpUntil([&] { return ShownOfType("GtkFileChooserDialog") == 0; }, 10s));
}

}  // namespace

#include "support/XWindows.h"

#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program itself, with a page's file chooser open, gets SIGTERM.
TEST(EngineDialogProgramTest, ASignalWithAFileChooserOpenEndsAtOnceAndSaves)
{
    TempDir dir;
    LocalServer server;  // served by this process's loop, turned by PumpUntil
    server.Page("/file", kFilePage);
    const std::string page = server.Url("/file");
    WriteBytes("urls.txt", "2\r\nabout:blank\r\n" + page + "\r\n");
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("stderr.txt", "w", stderr);
        execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    XWindows x(getenv("DISPLAY"));
    std::vector<XWindows::Window> shown;
    ASSERT_TRUE(PumpUntil([&] { return (shown = x.ShownWindowsOf(pid)).size() == 1; }, 30s));
    const std::string main = std::to_string(shown.front());
    // The key "1" (channel 01), then the page, as a person clicks them.
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::system(("xdotool mousemove --window " + main + " 20 104 click 1").c_str());
            return PumpUntil([&] { return server.Requests("/file") > 0; }, 3s);
        },
        30s));
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::system(("xdotool mousemove --window " + main + " 500 400 click 1").c_str());
            return PumpUntil([&] { return x.ShownWindowsOf(pid).size() == 2; }, 3s);
        },
        60s))
        << ReadBytes("stderr.txt");

    kill(pid, SIGTERM);
    int status = 0;
    const Clock::time_point sent = Clock::now();
    const bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_LT(Clock::now() - sent, SpeedBound(1s));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadBytes("stderr.txt");
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 18 + page.size() + 2),
              "100\r\nabout:blank\r\n" + page + "\r\n");
    EXPECT_FALSE(ReadBytes("Korvane.ini").empty());
}

}  // namespace
