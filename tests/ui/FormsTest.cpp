// The window-system rules the program relies on: text writes, the dispatch
// point for errors, and size changes that lay out at once.

#include "support/Click.h"
#include "support/Pump.h"
#include "support/RecordingPresenter.h"

#include "core/ScopeExit.h"
#include "forms/Dispatch.h"
#include "forms/Exceptions.h"
#include "forms/FormPlacement.h"
#include "forms/TButton.h"
#include "forms/TEdit.h"
#include "forms/TForm.h"
#include "forms/TUpDown.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A sentinel for a held arrow: a repeat step set before now would come
// before a timer of the longest repeat delay (400 ms) set now.
::testing::AssertionResult PastAnyRepeat()
{
    // The flag is shared with the timer because the timer can fire after this function has given
    // up waiting and returned.
    const auto later = std::make_shared<bool>(false);
    Glib::signal_timeout().connect_once([later] { *later = true; }, 400);
    return PumpUntil([&] { return *later; }, 20s, "a timer of the longest repeat delay");
}

// The relative luminance of a pixel of an opaque ARGB32 surface, as the
// contrast rules for text and graphics count it.
double Luminance(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y)
{
    // A row takes get_stride() bytes, which may be more than width times 4. ARGB32 is a native
    // 32-bit value, so on a little-endian machine the bytes are blue, green, red, alpha, and red
    // is pixel[2].
    const unsigned char* pixel = surface->get_data() + y * surface->get_stride() + x * 4;
    const auto linear = [](unsigned char channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel[2]) + 0.7152 * linear(pixel[1]) + 0.0722 * linear(pixel[0]);
}

// The order of the arguments does not matter. Equal luminances give 1, and white on black gives
// 1.05 / 0.05 = 21.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

class FormsTest : public ::testing::Test {
protected:
    // The order of the members matters: the presenter exists before it is installed, and it is
    // installed before the form is built. The destructor's body puts the previous one back while
    // this one still exists, so no pointer to a destroyed presenter stays behind.
    RecordingPresenter presenter;
    forms::MessagePresenter* previous = forms::SetMessagePresenter(&presenter);
    forms::TForm form{nullptr, {"Test", {10, 10, 300, 200}}};
    ~FormsTest() override { forms::SetMessagePresenter(previous); }
};

TEST_F(FormsTest, TextWriteRunsTheChangeHandlerOnlyWhenTheTextDiffers)
{
    forms::TEdit edit(form.Client(), {0, 0, 100, 20}, "a", 0);
    std::vector<std::string> seen;
    edit.OnChange = [&](forms::TObject* sender) {
        EXPECT_EQ(sender, &edit);
        seen.push_back(edit.Text());
    };
    // The box was created with "a", so this write changes nothing and must not reach the handler.
    edit.SetText("a");
    EXPECT_TRUE(seen.empty());
    edit.SetText("b");
    EXPECT_EQ(seen, std::vector<std::string>{"b"});  // ran inside the write
    // Type replaces the whole text and raises a single change: the handler sees "typed", not
    // "btyped" or one call for each letter.
    edit.Type("typed");
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "typed"}));
}

TEST_F(FormsTest, TextKeepsItsBytesAndShowsInvalidOnesAsReplacementCharacters)
{
    forms::TEdit edit(form.Client(), {0, 0, 100, 20}, "", 0);
    // Neither byte can begin a UTF-8 character, so each shows as its own U+FFFD, while Text()
    // gives the original bytes back. Code that reads an address from the box therefore gets it
    // unaltered.
    const std::string bytes = "http://x/\xff\x93";
    edit.SetText(bytes);
    EXPECT_EQ(edit.Text(), bytes);
    EXPECT_EQ(edit.ShownText(), "http://x/\uFFFD\uFFFD");
}

TEST_F(FormsTest, ABoxOnScreenShowsAWriteByTheNextFrameAndTakesKeysOnTheNewText)
{
    forms::TEdit edit(form.Client(), {0, 0, 100, 20}, "old", 0);
    form.Show();
    // The box must be mapped first, since the rest of the test is about text waiting for a frame
    // on screen.
    ASSERT_TRUE(PumpUntil([&] { return edit.Widget().get_mapped(); }, 10s));
    GtkEntry* entry = GTK_ENTRY(edit.Widget().gobj());
    auto shown = [entry] { return std::string(gtk_entry_get_text(entry)); };
    std::vector<std::string> seen;
    edit.OnChange = [&](forms::TObject*) { seen.push_back(edit.Text()); };

    // The text and its handler change inside the write; the box by its frame.
    edit.SetText("new");
    EXPECT_EQ(seen, std::vector<std::string>{"new"});
    EXPECT_TRUE(PumpUntil([&] { return shown() == "new"; }, 10s)) << shown();

    // A key that comes before that frame types onto the text written last,
    // at the start, where a write leaves the cursor.
    gtk_widget_grab_focus(GTK_WIDGET(entry));
    // From here to the key event the main loop does not run, so no frame can bring the entry up to
    // date; handling the key has to do it.
    edit.SetText("fresh");
    GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it the form's window would lose one it still counts on.
    key->key.window = GDK_WINDOW(g_object_ref(form.Window().get_window()->gobj()));
    key->key.keyval = GDK_KEY_x;
    gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(entry), key);
    gdk_event_free(key);
    // The x lands before "fresh", which shows both that the new text was in place and that the
    // cursor stood at its start. Typed onto the old text it would have given "xnew".
    EXPECT_EQ(edit.Text(), "xfresh");
    EXPECT_EQ(shown(), "xfresh");
    EXPECT_EQ(seen, (std::vector<std::string>{"new", "fresh", "xfresh"}));

    // Focus that comes before that frame selects the whole new text.
    forms::TButton other(form.Client(), {0, 30, 50, 20}, "B", 1);
    // The entry still has the focus from the key above. Another widget has to take it first, or
    // the grab below would be no change of focus and select nothing.
    other.Widget().show();
    other.Widget().grab_focus();
    edit.SetText("again");
    gtk_widget_grab_focus(GTK_WIDGET(entry));
    int start = -1, end = -1;
    EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end));
    EXPECT_EQ(shown(), "again");
    // The bounds run from 0 to 5, the length of "again"; a selection made on the earlier "xfresh"
    // would end at 6.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 5));
}

TEST_F(FormsTest, ErrorInANestedChangeHandlerEndsTheOuterHandler)
{
    forms::TEdit edit(form.Client(), {0, 0, 100, 20}, "", 0);
    forms::TButton button(form.Client(), {0, 30, 50, 20}, "B", 1);
    // The exception leaves SetText and then the button's handler before it is caught around the
    // click. That is why the line after SetText does not run, and why there is one box and not one
    // for each handler.
    edit.OnChange = [](forms::TObject*) { throw forms::EConvertError("bad"); };
    bool rest = false;
    button.OnClick = [&](forms::TObject*) {
        edit.SetText("x");
        rest = true;
    };
    button.Click();
    EXPECT_FALSE(rest);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    EXPECT_EQ(presenter.boxes[0].caption, "Korvane");
    EXPECT_EQ(presenter.boxes[0].text, "bad.");
}

TEST_F(FormsTest, ErrorBoxAppendsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
    struct Case {
        std::string message, shown;
    };
    // The last character decides. A comma (0x2C) sorts before the full stop (0x2E) and gets none,
    // while "x" and the Japanese text sort after it and do. A message that ends in a full stop
    // stays as it is, and an empty one stays empty.
    for (const Case& c : {Case{"done.", "done."}, Case{"a,", "a,"}, Case{"x", "x."},
                          Case{"整数ではありません", "整数ではありません."}, Case{"", ""}}) {
        presenter.boxes.clear();
        forms::Dispatch([&] { throw forms::Exception(c.message); });
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, c.shown);
    }
    presenter.boxes.clear();
    // A thrown value that is no exception class must also end in a box and not escape Dispatch.
    forms::Dispatch([] { throw 42; });
    EXPECT_EQ(presenter.boxes.size(), 1u);
}

TEST_F(FormsTest, SizeWritesLayOutAtOnceAndOnlyWhenTheSizeChanges)
{
    int layouts = 0;
    form.OnResize = [&](forms::TObject*) { ++layouts; };
    // The form was created 300 by 200, so these two writes change nothing, and SetLeft only moves
    // it; none of the three may lay out.
    form.SetWidth(300);
    form.SetHeight(200);
    form.SetLeft(50);
    EXPECT_EQ(layouts, 0);
    form.SetWidth(640);
    EXPECT_EQ(layouts, 1);
    // Read without running the main loop: the client width must already be right when SetWidth
    // returns.
    EXPECT_EQ(form.ClientWidth(), 640);
    form.SetHeight(480);
    EXPECT_EQ(layouts, 2);
}

TEST_F(FormsTest, APlacementSetsTheSizeBeforeThePositionAndKeepsWhatItDoesNotSupply)
{
    using Bounds = std::vector<int>;  // Left, Top, Width, Height
    struct Case {
        core::PlacementFile file;
        std::vector<Bounds> layouts;  // the bounds each layout sees
        Bounds after;
        const char* what;
    };
    // In the first case the width is written before the height, so the first layout sees 800 by
    // 200 and the second 800 by 600, both still at 10, 10. The position follows without a layout.
    // A size that is absent or equal to the current one causes none.
    const Case cases[] = {
        {{-20, -5, 800, 600}, {{10, 10, 800, 200}, {10, 10, 800, 600}}, {-20, -5, 800, 600}, "all four"},
        {{40, 50, {}, {}}, {}, {40, 50, 300, 200}, "the position alone"},
        {{40, 50, 640, {}}, {{10, 10, 640, 200}}, {40, 50, 640, 200}, "no height"},
        {{10, 10, 300, 200}, {}, {10, 10, 300, 200}, "the form's own bounds"},
        {{}, {}, {10, 10, 300, 200}, "nothing"},
    };
    for (const Case& c : cases) {
        // A new form for each case, so that bounds left by one case cannot hide or cause a layout
        // in the next.
        forms::TForm placed{nullptr, {"Test", {10, 10, 300, 200}}};
        const auto bounds = [&] {
            return Bounds{placed.GetLeft(), placed.GetTop(), placed.GetWidth(), placed.GetHeight()};
        };
        std::vector<Bounds> layouts;
        placed.OnResize = [&](forms::TObject*) { layouts.push_back(bounds()); };
        forms::ApplyPlacement(placed, c.file);
        EXPECT_EQ(layouts, c.layouts) << c.what;
        EXPECT_EQ(bounds(), c.after) << c.what;
        // Reading the placement back must give the bounds in full, including those the file did
        // not supply.
        const core::ScreenRect kept{c.after[0], c.after[1], c.after[2], c.after[3]};
        EXPECT_EQ(forms::PlacementOf(placed), kept) << c.what;
    }
}

TEST_F(FormsTest, UpDownStepsRaiseOneClickEachAndStopAtTheLimits)
{
    forms::TUpDown upDown(form.Client(), {0, 0, 9, 29}, 0, 99, 0);
    std::vector<std::pair<int, forms::TUDBtnType>> clicks;
    upDown.OnClick = [&](forms::TObject*, forms::TUDBtnType button) {
        // Records the position as the handler sees it: a step has already moved it, so the first
        // click is noted with 1 and not 0.
        clicks.emplace_back(upDown.Position(), button);
    };
    upDown.Step(forms::TUDBtnType::btPrev);  // at 0
    EXPECT_TRUE(clicks.empty());
    upDown.Step(forms::TUDBtnType::btNext);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, forms::TUDBtnType>>{{1, forms::TUDBtnType::btNext}}));
    // A position set by the program raises no click; only steps do.
    upDown.SetPosition(99);
    EXPECT_EQ(clicks.size(), 1u);
    upDown.Step(forms::TUDBtnType::btNext);
    EXPECT_EQ(upDown.Position(), 99);
    EXPECT_EQ(clicks.size(), 1u);
    upDown.Step(forms::TUDBtnType::btPrev);
    EXPECT_EQ(clicks.back(), (std::pair<int, forms::TUDBtnType>{98, forms::TUDBtnType::btPrev}));
}

TEST_F(FormsTest, UpDownArrowsStandOutInALightAndADarkTheme)
{
    forms::TUpDown upDown(form.Client(), {0, 0, 9, 29}, 0, 99, 0);
    form.Show();
    ASSERT_TRUE(PumpUntil(
        [&] { return upDown.Widget().get_mapped() && upDown.Widget().get_allocated_height() == 29; }, 5s));
    auto settings = Gtk::Settings::get_default();
    const bool wasDark = settings->property_gtk_application_prefer_dark_theme();
    // The setting belongs to the whole process, so it is put back even when an ASSERT leaves the
    // test early; otherwise later tests would run in the wrong theme.
    const core::ScopeExit restore([&] { settings->property_gtk_application_prefer_dark_theme() = wasDark; });
    int left = 0, top = 0;
    // The surface below holds the whole window, so the arrows' origin is needed in window
    // coordinates to find their pixels.
    ASSERT_TRUE(upDown.Widget().translate_coordinates(form.Window(), 0, 0, left, top));

    for (const bool dark : {false, true}) {
        settings->property_gtk_application_prefer_dark_theme() = dark;  // Adwaita:dark
        // Lets the style change take effect before drawing; otherwise the old theme's colours
        // could be measured.
        ASSERT_TRUE(PumpUntilIdle());
        auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, form.Window().get_allocated_width(),
                                                   form.Window().get_allocated_height());
        gtk_widget_draw(GTK_WIDGET(form.Window().gobj()), Cairo::Context::create(surface)->cobj());
        // Cairo requires a flush before the pixels are read directly.
        surface->flush();
        // The middle of the upper arrow, and the background below it.
        const double arrow = Luminance(surface, left + 4, top + 8);
        const double background = Luminance(surface, left + 2, top + 12);
        // Confirms that the theme really changed. Without this the dark round could pass while
        // measuring the light theme again.
        EXPECT_EQ(background < 0.2, dark) << "the theme's background: " << background;
        EXPECT_EQ(arrow > background, dark) << arrow << " on " << background;
        // On a background of luminance 1 the arrow may be at most 0.3, since 1.05 / 0.35 = 3; on
        // one of 0.1 it must be at least 0.4, since 0.45 / 0.15 = 3.
        EXPECT_GE(Contrast(arrow, background), 3.0)
            << (dark ? "dark" : "light") << ": " << arrow << " on " << background;
    }
}

TEST_F(FormsTest, UpDownArrowsFollowTheMouseAndRepeatWhileHeld)
{
    forms::TUpDown upDown(form.Client(), {0, 0, 9, 29}, 0, 99, 0);
    form.Show();
    ASSERT_TRUE(PumpUntil(
        [&] { return upDown.Widget().get_mapped() && upDown.Widget().get_allocated_height() == 29; }, 5s));
    int clicks = 0;
    upDown.OnClick = [&](forms::TObject*, forms::TUDBtnType) { ++clicks; };

    ClickAt(upDown.Widget().gobj(), 4, 5);  // the upper arrow
    EXPECT_EQ(upDown.Position(), 1);
    ClickAt(upDown.Widget().gobj(), 4, 24);  // the lower arrow
    EXPECT_EQ(upDown.Position(), 0);
    EXPECT_EQ(clicks, 2);

    // Held down: one step at once, then steady steps after a first delay.
    const auto pressed = std::chrono::steady_clock::now();
    PressAt(upDown.Widget().gobj(), 4, 5);
    EXPECT_EQ(upDown.Position(), 1);
    ASSERT_TRUE(PumpUntil([&] { return upDown.Position() > 1; }, 20s));
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, 400ms);  // not before the first delay
    ASSERT_TRUE(PumpUntil([&] { return upDown.Position() > 3; }, 20s));
    ReleaseAt(upDown.Widget().gobj(), 4, 5);
    const int held = upDown.Position();
    EXPECT_GT(held, 3);
    // The hold began at position 0, so the position reached equals the number of its steps. Two
    // clicks came before: held at 4, the count is 6.
    EXPECT_EQ(clicks, 2 + held);
    ASSERT_TRUE(PastAnyRepeat());
    EXPECT_EQ(upDown.Position(), held);  // released: no more steps
}

TEST_F(FormsTest, AHeldArrowStopsOnAnythingThatEndsTheHold)
{
    auto sendToArrows = [](forms::TUpDown& upDown, GdkEventType type) {
        GdkEvent* event = gdk_event_new(type);
        // As with the key event above, freeing the event releases its window, so it takes a
        // reference here.
        event->any.window = GDK_WINDOW(g_object_ref(upDown.Widget().get_window()->gobj()));
        // FALSE marks the focus as leaving; the same event type also reports focus gained.
        if (type == GDK_FOCUS_CHANGE) event->focus_change.in = FALSE;
        gdk_event_set_device(event,
                             gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(upDown.Widget().gobj(), event);
        gdk_event_free(event);
    };
    struct Held {
        forms::TForm window{nullptr, {"Hold", {10, 10, 100, 100}}};
        // Held by pointer so that the last case can destroy the arrows in the middle of a hold.
        // Declared after the window, they also go before it when the struct ends.
        std::unique_ptr<forms::TUpDown> upDown =
            std::make_unique<forms::TUpDown>(window.Client(), forms::TBounds{0, 0, 9, 29}, 0, 99, 0);
        Gtk::Window modal;
    };
    struct Case {
        const char* what;
        std::function<void(Held&)> end;
    };
    const std::vector<Case> cases = {
        {"grab broken", [&](Held& h) { sendToArrows(*h.upDown, GDK_GRAB_BROKEN); }},
        {"focus lost", [&](Held& h) { sendToArrows(*h.upDown, GDK_FOCUS_CHANGE); }},
        {"hidden", [](Held& h) { h.window.Window().hide(); }},
        {"a modal window's grab",
         [](Held& h) {
             // Showing a modal window makes GTK give it the input grab, so the arrows may get no
             // release event; the hold has to end by the grab alone.
             h.modal.set_modal(true);
             h.modal.show();
         }},
        {"destroyed", [](Held& h) { h.upDown.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held h;
        int steps = 0;
        h.upDown->OnClick = [&](forms::TObject*, forms::TUDBtnType) { ++steps; };
        h.window.Show();
        ASSERT_TRUE(PumpUntil([&] { return h.upDown->Widget().get_mapped(); }, 5s));
        PressAt(h.upDown->Widget().gobj(), 4, 5);
        // The press gives the first step by itself. Three steps prove that the repeat timer is
        // running, so the ending is tested against a live repeat.
        ASSERT_TRUE(PumpUntil([&] { return steps >= 3; }, 20s));  // repeating
        c.end(h);
        // Read straight after the ending, before the main loop runs again, so a step from a timer
        // left behind would show as a difference.
        const int held = steps;
        ASSERT_TRUE(PastAnyRepeat());
        EXPECT_EQ(steps, held);
    }
}

}  // namespace
