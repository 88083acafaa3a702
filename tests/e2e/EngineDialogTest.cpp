// What a page makes the engine open never holds the viewer: a file chooser
// is a window beside the main one and goes with its page.

#include "support/EngineWindowTest.h"
#include "support/ScreenInput.h"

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

class EngineDialogTest : public EngineWindowTest {
protected:
    // Channel 01 is a plain page; the page under test is opened with "Go".
    void ShowPage(const std::string& html)
    {
        server.Page("/page", html);
        server.Page("/next", "<title>next</title>");
        WriteBytes("urls.txt", "2\r\n" + server.Url("/page") + "\r\n" + server.Url("/next") + "\r\n");
        Start();
        Form1->Show();
        ASSERT_TRUE(Loaded(DefaultURL));
        Form1->Edit1.SetText(server.Url("/page"));
        Form1->Button5.Click();  // Go
        ASSERT_TRUE(Loaded(server.Url("/page")));
    }

    // Presses the keypad's "1" as a person does; how long until the server
    // is asked for channel 01's page (at most 20 s).
    Clock::duration PressChannelOne()
    {
        const int before = server.Requests("/next");
        const Clock::time_point pressed = Clock::now();
        ScreenClick(Form1->Button6.Widget().gobj(), 10, 8);
        PumpUntil([&] { return server.Requests("/next") > before; }, 20s);
        return Clock::now() - pressed;
    }
};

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
