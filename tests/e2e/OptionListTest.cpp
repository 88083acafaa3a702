// A page's drop-down list never takes the window with it: however long its
// options or however many, the list opens at once, fits the screen, and the
// keypad goes on working.

#include "support/EngineWindowTest.h"
#include "support/ScreenInput.h"
#include "support/SpeedBound.h"

#include <atk/atk.h>
#include <gdkmm/frameclock.h>

#include <string>
#include <vector>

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
    // The toolkit's failed checks (CRITICAL) while the test runs: none is
    // allowed.
    std::vector<std::string> criticals;
    GLogFunc previousHandler = nullptr;

    static void Complaint(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self)
    {
        if (level & G_LOG_LEVEL_CRITICAL)
            static_cast<OptionListTest*>(self)->criticals.push_back(std::string(domain ? domain : "") + ": " +
                                                                    message);
        g_log_default_handler(domain, level, message, nullptr);
    }

    OptionListTest() { previousHandler = g_log_set_default_handler(&OptionListTest::Complaint, this); }
    ~OptionListTest() override { g_log_set_default_handler(previousHandler, nullptr); }

    void TearDown() override
    {
        for (const std::string& complaint : criticals) ADD_FAILURE() << complaint;
    }

    // Clicks the view at (x, y) until a list of `rows` rows is open.
    ::testing::AssertionResult OpenListAt(int x, int y, int rows)
    {
        const Gtk::Widget* list = Probe().OptionList();
        const auto open = [&] {
            return Probe().OptionMenuShown() && list->get_mapped() &&
                   gtk_tree_model_iter_n_children(gtk_tree_view_get_model(Rows()), nullptr) == rows;
        };
        return PumpUntil(
            [&] {
                if (!open()) ScreenClick(GTK_WIDGET(View()), x, y);
                PumpUntil(open, 3s);
                return open();
            },
            30s, "a list of " + std::to_string(rows) + " rows open");
    }

    // Clicks the page until its list is open and on screen; how long that
    // took from the engine's asking for it (the engine's own work on the
    // page's options comes before).
    std::optional<Clock::duration> OpenList()
    {
        GtkWidget* view = GTK_WIDGET(View());
        const Gtk::Widget* list = Probe().OptionList();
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
                if (!Probe().OptionMenuShown()) ScreenClick(view, 300, 200);
                PumpUntil([&] { return Probe().OptionMenuShown() && list->get_mapped(); }, 3s);
                return Probe().OptionMenuShown() && list->get_mapped();
            },
            30s);
        g_signal_remove_emission_hook(signal, hook);
        if (!open) return std::nullopt;
        return Clock::now() - asked;
    }

    // The list's rows, once it is open.
    GtkTreeView* Rows() const
    {
        GtkWidget* scroller =
            gtk_bin_get_child(GTK_BIN(const_cast<GtkWidget*>(Probe().OptionList()->gobj())));
        return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(scroller)));
    }

    // The middle of the list's `row`, in the rows' own coordinates.
    std::pair<int, int> RowCentre(int row) const
    {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        GdkRectangle area;
        gtk_tree_view_get_background_area(Rows(), path, nullptr, &area);
        gtk_tree_path_free(path);
        int x = 0, y = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(Rows(), area.x + area.width / 2,
                                                          area.y + area.height / 2, &x, &y);
        return {x, y};
    }

    // Presses the first button on the view at (x, y) and holds it until the
    // list is open and `held` has passed, as a person's click lasts.
    ::testing::AssertionResult PressUntilOpen(int x, int y, Clock::duration held)
    {
        const auto pressed = Clock::now();
        ScreenPress(GTK_WIDGET(View()), x, y);
        const Gtk::Widget* list = Probe().OptionList();
        auto open =
            PumpUntil([&] { return Probe().OptionMenuShown() && list->get_mapped(); }, 20s, "the list open");
        if (!open) {
            ScreenRelease();
            return open;
        }
        PumpUntil([&] { return Clock::now() - pressed >= held; }, 2s);
        return ::testing::AssertionSuccess();
    }

    // Lets the button go; what the release brings has come once the page
    // has answered since.
    ::testing::AssertionResult Release()
    {
        ScreenRelease();
        if (Evaluate("'after the release'") != "after the release")
            return ::testing::AssertionFailure() << "no answer from the page after the release";
        return PumpUntilIdle();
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
    const int windowWidth = MainForm().Window().get_allocated_width();
    ASSERT_TRUE(OpenList());
    // Drawn a few frames on: the long label has been laid out.
    const Gtk::Widget* list = Probe().OptionList();
    Glib::RefPtr<const Gdk::FrameClock> clock = list->get_frame_clock();
    const gint64 frame = clock ? clock->get_frame_counter() : 0;
    PumpUntil([&] { return clock && clock->get_frame_counter() > frame + 2; }, 5s);
    ASSERT_TRUE(clock);

    GdkRectangle monitor;
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                                               MainForm().Window().get_window()->gobj()),
                             &monitor);
    EXPECT_TRUE(Probe().OptionMenuShown());
    EXPECT_GT(list->get_allocated_width(), 50);
    EXPECT_LE(list->get_allocated_width(), monitor.width);
    EXPECT_LE(list->get_allocated_width(), windowWidth);
    EXPECT_EQ(MainForm().Window().get_allocated_width(), windowWidth);  // the page sized no window

    EXPECT_LT(PressChannelOne(), SpeedBound(2s));
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_FALSE(Probe().OptionMenuShown());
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
    EXPECT_LT(Probe().OptionList()->get_allocated_height(), MainForm().Window().get_allocated_height());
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
    EXPECT_TRUE(PumpUntil([&] { return !Probe().OptionMenuShown(); }, 10s));

    ASSERT_TRUE(OpenList());
    ScreenKey("Down");  // past the disabled one, to "four"
    ScreenKey("Return");
    ASSERT_TRUE(Title("chose four"));
}

// How many objects below `root` in the accessibility tree have this role.
int InTree(AtkObject* root, AtkRole role)
{
    int count = 0;
    for (int i = 0; i < atk_object_get_n_accessible_children(root); ++i) {
        AtkObject* child = atk_object_ref_accessible_child(root, i);
        if (!child) continue;
        count += (atk_object_get_role(child) == role) + InTree(child, role);
        g_object_unref(child);
    }
    return count;
}

TEST_F(OptionListTest, OnlyAnOpenListIsInTheAccessibilityTree)
{
    // A screen reader meets the list while it is open, not an empty list
    // with its scroll bars while none is.
    ShowPage(CoveringSelect("<option value='one'>one</option><option value='two'>two</option>"));
    AtkObject* window = gtk_widget_get_accessible(GTK_WIDGET(MainForm().Window().gobj()));
    EXPECT_EQ(InTree(window, ATK_ROLE_SCROLL_PANE), 0);
    ASSERT_TRUE(OpenList());
    EXPECT_EQ(InTree(window, ATK_ROLE_SCROLL_PANE), 1);
    ScreenKey("Down");
    ScreenKey("Return");
    ASSERT_TRUE(Title("chose two"));
    ASSERT_TRUE(PumpUntil([&] { return !Probe().OptionMenuShown(); }, 10s));
    EXPECT_EQ(InTree(window, ATK_ROLE_SCROLL_PANE), 0);
    EXPECT_EQ(InTree(window, ATK_ROLE_SCROLL_BAR), 0);
    // It opens again as before.
    ASSERT_TRUE(OpenList());
    EXPECT_EQ(InTree(window, ATK_ROLE_SCROLL_PANE), 1);
}

// A click as people click: the button held a tenth of a second, let go
// after the list has opened. The list stays and takes the next click's
// option, or closes at a click on its <select>; a press dragged onto an
// option and let go there takes that one, as the toolkit's own drop-downs
// do.
TEST_F(OptionListTest, AListOpenedByAClickStaysThroughTheReleaseAndTakesTheNextClick)
{
    ShowPage(
        "<title>list</title><style>body{margin:0}select{position:absolute;left:20px;top:20px;width:200px;"
        "height:30px}</style><select onchange=\"document.title = 'chose ' + this.value\">"
        "<option value='one'>one</option><option value='two'>two</option><option value='three'>three</option>"
        "<option value='four'>four</option></select>");
    ASSERT_TRUE(PressUntilOpen(100, 35, 100ms));
    ASSERT_TRUE(Release());
    EXPECT_TRUE(Probe().OptionMenuShown());
    EXPECT_TRUE(Probe().OptionList()->get_mapped());

    // A click on the <select> closes its list, and it stays closed.
    ScreenClick(GTK_WIDGET(View()), 100, 35);
    ASSERT_TRUE(PumpUntil([&] { return !Probe().OptionMenuShown(); }, 10s, "the list closed"));
    ASSERT_EQ(Evaluate("'after the click'"), "after the click");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_FALSE(Probe().OptionMenuShown());
    EXPECT_EQ(Evaluate("document.title"), "list");

    ASSERT_TRUE(PressUntilOpen(100, 35, 100ms));
    ASSERT_TRUE(Release());
    const auto [x, y] = RowCentre(2);
    ScreenClick(GTK_WIDGET(Rows()), x, y);
    ASSERT_TRUE(Title("chose three"));
    EXPECT_TRUE(PumpUntil([&] { return !Probe().OptionMenuShown(); }, 10s));
    EXPECT_FALSE(Probe().OptionList()->get_mapped());

    // Pressed on the <select>, dragged onto "four", let go there.
    ASSERT_TRUE(PressUntilOpen(100, 35, 100ms));
    const auto [toX, toY] = RowCentre(3);
    ScreenMove(GTK_WIDGET(Rows()), toX, toY);
    ScreenRelease();
    ASSERT_TRUE(Title("chose four"));
    EXPECT_TRUE(PumpUntil([&] { return !Probe().OptionMenuShown(); }, 10s));
    EXPECT_FALSE(Probe().OptionList()->get_mapped());
}

// The list takes each list's width, a wider one after a narrower one and
// back, without a complaint from the toolkit.
TEST_F(OptionListTest, ListsOfEachWidthFollowOneAnother)
{
    const std::string wide(60, 'W');
    ShowPage(
        "<title>list</title><style>body{margin:0}select{position:absolute;left:20px;height:30px}</style>"
        "<select style='top:20px;width:60px'><option>a</option></select>"
        "<select style='top:300px;width:500px'><option>" +
        wide + "</option><option>b</option></select>");
    ASSERT_TRUE(OpenListAt(40, 35, 1));
    const Gtk::Widget* list = Probe().OptionList();
    ASSERT_TRUE(PumpUntil([&] { return list->get_allocated_width() > 1; }, 10s, "the list laid out"));
    const int narrow = list->get_allocated_width();
    ASSERT_TRUE(OpenListAt(40, 315, 2));
    ASSERT_TRUE(PumpUntil([&] { return list->get_allocated_width() > narrow; }, 10s));
    ASSERT_TRUE(OpenListAt(40, 35, 1));
    EXPECT_TRUE(PumpUntil([&] { return list->get_allocated_width() == narrow; }, 10s))
        << list->get_allocated_width() << " after " << narrow;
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
