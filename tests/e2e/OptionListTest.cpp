// A page's drop-down list never takes the window with it: however long its
// options or however many, the list opens at once, fits the screen, and the
// keypad goes on working.

#include "support/EngineWindowTest.h"
#include "support/ScreenInput.h"
#include "support/SpeedBound.h"

#include <gdkmm/frameclock.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An invisible <select> over the whole page: any click opens it.
std::string CoveringSelect(const std::string& options)
{
    return "<title>list</title><style>body{margin:0}select{position:fixed;left:0;top:0;width:100vw;"
           "height:100vh;opacity:0}</style><select onchange=\"document.title = 'chose ' + this.value\">" +
           options + "</select>";
}

// A key pressed on the keyboard, through the X server (at the end of the
// file: X11's names would clash with the window's Button5).
void ScreenKey(const char* keysym);

class OptionListTest : public EngineWindowTest {
protected:
    // Clicks the page until its list is open and on screen; how long that
    // took from the engine's asking for it (the engine's own work on the
    // page's options comes before).
    std::optional<Clock::duration> OpenList()
    {
        GtkWidget* view = GTK_WIDGET(View());
        const Gtk::Widget* list = Pane().OptionList();
        static Clock::time_point asked;
        const guint signal = g_signal_lookup("show-option-menu", WEBKIT_TYPE_WEB_VIEW);
        const gulong hook = g_signal_add_emission_hook(
            signal, 0,
            [](GSignalInvocationHint*, guint, const GValue*, gpointer) -> gboolean {
                asked = Clock::now();
                return TRUE;
            },
            nullptr, nullptr);
        const bool open = PumpUntil(
            [&] {
                if (!Pane().OptionMenuShown()) ScreenClick(view, 300, 200);
                PumpUntil([&] { return Pane().OptionMenuShown() && list->get_mapped(); }, 3s);
                return Pane().OptionMenuShown() && list->get_mapped();
            },
            30s);
        g_signal_remove_emission_hook(signal, hook);
        if (!open) return std::nullopt;
        return Clock::now() - asked;
    }

    bool Title(const std::string& title)
    {
        return PumpUntil(
            [&] {
                const gchar* now = webkit_web_view_get_title(View());
                return now && title == now;
            },
            20s);
    }
};

TEST_F(OptionListTest, AnOptionLongerThanTheScreenIsCutToFit)
{
    ShowPage(CoveringSelect("<option>" + std::string(6000, 'W') + "</option><option>short</option>"));
    const int windowWidth = Form1->Window().get_allocated_width();
    ASSERT_TRUE(OpenList());
    // Drawn a few frames on: the long label has been laid out.
    const Gtk::Widget* list = Pane().OptionList();
    Glib::RefPtr<const Gdk::FrameClock> clock = list->get_frame_clock();
    const gint64 frame = clock ? clock->get_frame_counter() : 0;
    PumpUntil([&] { return clock && clock->get_frame_counter() > frame + 2; }, 5s);
    ASSERT_TRUE(clock);

    GdkRectangle monitor;
    gdk_monitor_get_geometry(
        gdk_display_get_monitor_at_window(gdk_display_get_default(), Form1->Window().get_window()->gobj()),
        &monitor);
    EXPECT_TRUE(Pane().OptionMenuShown());
    EXPECT_GT(list->get_allocated_width(), 50);
    EXPECT_LE(list->get_allocated_width(), monitor.width);
    EXPECT_LE(list->get_allocated_width(), windowWidth);
    EXPECT_EQ(Form1->Window().get_allocated_width(), windowWidth);  // the page sized no window

    EXPECT_LT(PressChannelOne(), SpeedBound(2s));
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_FALSE(Pane().OptionMenuShown());
}

TEST_F(OptionListTest, AHundredThousandOptionsOpenAtOnceAndTheKeypadAnswers)
{
    std::string options;
    options.reserve(3'000'000);
    for (int i = 0; i < 100'000; ++i) options += "<option>option " + std::to_string(i) + "</option>";
    ShowPage(CoveringSelect(options));
    const std::optional<Clock::duration> opened = OpenList();
    ASSERT_TRUE(opened);
    EXPECT_LT(*opened, SpeedBound(1s));
    EXPECT_LT(Pane().OptionList()->get_allocated_height(), Form1->Window().get_allocated_height());
    EXPECT_LT(PressChannelOne(), SpeedBound(2s));
    ASSERT_TRUE(Loaded(server.Url("/next")));
}

TEST_F(OptionListTest, TheKeyboardChoosesPastAGroupLabel)
{
    ShowPage(CoveringSelect(
        "<option value='one'>one</option><optgroup label='group'><option value='two'>two</option>"
        "</optgroup><option value='three' disabled>three</option><option value='four'>four</option>"));
    ASSERT_TRUE(OpenList());
    ScreenKey("Down");  // past the group's label, to "two"
    ScreenKey("Return");
    ASSERT_TRUE(Title("chose two"));
    EXPECT_TRUE(PumpUntil([&] { return !Pane().OptionMenuShown(); }, 10s));

    ASSERT_TRUE(OpenList());
    ScreenKey("Down");  // past the disabled one, to "four"
    ScreenKey("Return");
    ASSERT_TRUE(Title("chose four"));
}

}  // namespace

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

void ScreenKey(const char* keysym)
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

}  // namespace
