// What a page puts up (a tooltip, a drop-down list) never keeps the keyboard
// from the window: a click on the address box and typing put the text there.

#include "support/EngineWindowTest.h"
#include "support/ScreenInput.h"

#include <cstring>

namespace {

using namespace std::chrono_literals;

class FocusTest : public EngineWindowTest {
protected:
    static bool TooltipShown()
    {
        bool shown = false;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (std::strcmp(G_OBJECT_TYPE_NAME(w->data), "GtkTooltipWindow") == 0 &&
                gtk_widget_get_visible(GTK_WIDGET(w->data)))
                shown = true;
        g_list_free(windows);
        return shown;
    }

    // Clicks into the address box and types; true once the text is there.
    bool TypeIntoAddressBox()
    {
        GtkWidget* box = AddressBox().Widget().gobj();
        ScreenClick(box, 40, 8);
        if (!PumpUntil([&] { return gtk_widget_has_focus(box); }, 10s)) return false;
        ScreenType("typed");
        return PumpUntil([&] { return AddressBox().Text().find("typed") != std::string::npos; }, 10s);
    }
};

TEST_F(FocusTest, AfterAPagesTooltipTypingGoesIntoTheAddressBox)
{
    ShowPage(
        "<style>body{margin:0}div{width:100vw;height:100vh}</style>"
        "<div title='a tooltip from the page'>hover</div>");
    GtkWidget* view = GTK_WIDGET(View());
    // A person's pointer comes to rest on the page until its tooltip shows:
    // it moves again once the page has seen it come (the view had the
    // motion, and the page has answered since). Until the view has it, the
    // pointer is moved anew: a window manager may still be moving the window
    // into place.
    bool moved = false;
    const gulong watch = g_signal_connect_swapped(view, "motion-notify-event", G_CALLBACK(+[](bool* seen) {
                                                      *seen = true;
                                                      return FALSE;
                                                  }),
                                                  &moved);
    for (int move = 0; move < 4 && !moved; ++move) {
        ScreenMove(view, 300 + move, 300);
        PumpUntil([&] { return moved; }, 5s, "the pointer's motion over the page");
    }
    g_signal_handler_disconnect(view, watch);
    ASSERT_TRUE(moved) << "the view never had the pointer's motion";
    ASSERT_EQ(Evaluate("'answered'"), "answered");
    ScreenMove(view, 301, 301);
    ASSERT_TRUE(PumpUntil([&] { return TooltipShown(); }, 20s));
    EXPECT_TRUE(TypeIntoAddressBox()) << AddressBox().Text();
}

TEST_F(FocusTest, AnOpenDropDownListDoesNotKeepTheKeyboard)
{
    ShowPage(
        "<title>list</title><style>body{margin:0}select{font-size:20px;width:200px}</style>"
        "<select onchange=\"document.title = 'changed'\">"
        "<option>one</option><option>two</option><option>typed</option></select>");
    GtkWidget* view = GTK_WIDGET(View());
    // The list is clicked again while it does not open: the window may take
    // input only a moment after the page is loaded. Each click waits for the
    // list a while, so that a list still opening is not clicked shut.
    bool opened = false;
    for (int click = 0; click < 4 && !opened; ++click) {
        ScreenClick(view, 60, 12);
        opened = PumpUntil([&] { return Probe().OptionMenuShown(); }, 5s, "the page's list to open");
    }
    ASSERT_TRUE(opened);
    EXPECT_TRUE(TypeIntoAddressBox()) << AddressBox().Text();
    EXPECT_TRUE(PumpUntil([&] { return !Probe().OptionMenuShown(); }, 10s));
    // The page's list kept its choice: the page itself says so, after any
    // change the closing list made.
    EXPECT_EQ(Evaluate("document.title"), "list");
}

}  // namespace
