// What a page makes the engine open never holds the viewer: a file chooser
// is a window beside the main one and goes with its page.

#include "support/EngineWindowTest.h"
#include "support/Press.h"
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

// A page whose whole surface is one input of type `type`, so that any click
// opens its chooser.
std::string CoveringInput(const std::string& type)
{
    return "<title>" + type +
           "</title><style>body{margin:0}input{position:fixed;left:0;top:0;width:100vw;height:100vh}"
           "</style><input type=" +
           type + ">";
}

class EngineDialogTest : public EngineWindowTest {};

// An input that opens a chooser, and the chooser's type.
struct Chooser {
    const char* input;
    const char* dialog;
};

void PrintTo(const Chooser& chooser, std::ostream* out) { *out << chooser.input; }

class ChooserTest : public EngineDialogTest, public ::testing::WithParamInterface<Chooser> {};

TEST_P(ChooserTest, LeavesTheKeypadWorkingAndGoesWithItsPage)
{
    ShowPage(CoveringInput(GetParam().input));
    const char* const dialog = GetParam().dialog;
    GtkWidget* view = GTK_WIDGET(View());
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (ShownOfType(dialog) == 0) ScreenClick(view, 300, 200);
            PumpUntil([&] { return ShownOfType(dialog) > 0; }, 3s);
            return ShownOfType(dialog) > 0;
        },
        30s));
    // Without a window manager the chooser may lie over the keypad: the
    // key is pressed as its click handler.
    Press("1");  // channel 01
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_EQ(ChannelDisplay().Text(), "01");
    EXPECT_TRUE(PumpUntil([&] { return ShownOfType(dialog) == 0; }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ChooserTest,
                         ::testing::Values(Chooser{"file", "GtkFileChooserDialog"},
                                           Chooser{"color", "GtkColorChooserDialog"}),
                         [](const auto& info) { return std::string(info.param.input); });

// Whether the engine's sign-in box is on show inside the view.
bool SignInOnShow(WebKitWebView* view)
{
    bool shown = false;
    gtk_container_forall(
        GTK_CONTAINER(view),
        [](GtkWidget* child, gpointer found) {
            if (std::strcmp(G_OBJECT_TYPE_NAME(child), "WebKitAuthenticationDialog") == 0 &&
                gtk_widget_get_visible(child))
                *static_cast<bool*>(found) = true;
        },
        &shown);
    return shown;
}

TEST_F(EngineDialogTest, ASignInBoxLeavesTheKeypadWorkingAndGoesWithItsPage)
{
    ShowPage("<title>page</title>");
    server.SignInRequired("/secret");
    AddressBox().SetText(server.Url("/secret"));
    Key("Go").Click();  // Go
    ASSERT_TRUE(PumpUntil([&] { return SignInOnShow(View()); }, 20s));
    EXPECT_EQ(ShownOfType("GtkDialog"), 0);
    EXPECT_LT(PressChannelOne(), SpeedBound(2s));
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_FALSE(SignInOnShow(View()));
}

// Counts the engine's print requests, whoever handles them.
gboolean CountPrint(GSignalInvocationHint*, guint, const GValue*, gpointer prints)
{
    ++*static_cast<int*>(prints);
    return TRUE;
}

TEST_F(EngineDialogTest, APrintLoopNeverHoldsTheKeypad)
{
    ShowPage("<title>print</title><script>setInterval(() => print(), 50)</script>");
    int prints = 0;
    const guint print = g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW);
    const gulong hook = g_signal_add_emission_hook(print, 0, CountPrint, &prints, nullptr);
    // The page's requests reach the engine, and none shows a dialog.
    EXPECT_TRUE(PumpUntil([&] { return prints >= 3; }, 20s));
    EXPECT_EQ(ShownOfType("GtkPrintUnixDialog"), 0);
    EXPECT_LT(PressChannelOne(), SpeedBound(2s));
    EXPECT_TRUE(Loaded(server.Url("/next")));
    EXPECT_EQ(ShownOfType("GtkPrintUnixDialog"), 0);
    g_signal_remove_emission_hook(print, hook);
}

}  // namespace

#include "support/ProgramDriver.h"
#include "support/XWindows.h"

#include <csignal>

namespace {

// The program itself, with a page's file chooser open, gets SIGTERM.
TEST(EngineDialogProgramTest, ASignalWithAFileChooserOpenEndsAtOnceAndSaves)
{
    TempDir dir;
    LocalServer server;  // served by this process's loop, turned by PumpUntil
    server.Page("/file", CoveringInput("file"));
    const std::string page = server.Url("/file");
    WriteBytes("urls.txt", "2\r\nabout:blank\r\n" + page + "\r\n");
    ProgramDriver program(ProgramPlace::TestDisplay());
    const XWindows::Window main = program.FirstWindow();
    ASSERT_NE(main, 0u);
    // The key "1" (channel 01), then the page, as a person clicks them.
    ASSERT_TRUE(program.ClickKeyOneUntil(main, [&] { return server.Requests("/file") > 0; }));
    ASSERT_TRUE(PumpUntil(
        [&] {
            program.Click(main, 500, 400);
            return PumpUntil([&] { return program.X().ShownWindowsOf(program.Pid()).size() == 2; }, 3s);
        },
        60s))
        << program.ErrorOutput();

    program.Signal(SIGTERM);
    const Clock::time_point sent = Clock::now();
    const int status = program.ExitStatus(20s);
    EXPECT_LT(Clock::now() - sent, SpeedBound(1s));
    EXPECT_EQ(status, 0) << program.ErrorOutput();
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 18 + page.size() + 2),
              "100\r\nabout:blank\r\n" + page + "\r\n");
    EXPECT_FALSE(ReadBytes("Korvane.ini").empty());
}

}  // namespace
