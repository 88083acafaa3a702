// The page as a screen reader's user meets it: the pane named as the rest
// of the window names it, and the Tab key going from the window's controls
// straight into the page and out of it, one control at a time.

#include "support/EngineWindowTest.h"
#include "support/ScreenInput.h"

#include "app/WebBrowser.h"

#include <atk/atk.h>

#include <string>

namespace {

using namespace std::chrono_literals;

// Notes, in order, each element of the page that takes the keyboard focus.
constexpr const char* kFocusLog =
    "<script>var focused = [];"
    "addEventListener('focusin', e => focused.push(e.target.id), true);</script>";

class PageAccessibilityTest : public EngineWindowTest {
protected:
    Gtk::Widget* Focused() const { return Form1->Window().get_focus(); }

    // A name for the widget that has the focus, for a failure's message.
    std::string FocusedName() const
    {
        Gtk::Widget* widget = Focused();
        return widget ? G_OBJECT_TYPE_NAME(widget->gobj()) : "nothing";
    }

    // Shows `html` and gives the window the keyboard: with no window
    // manager to give it, it goes where the pointer is.
    void ShowWithKeyboard(const std::string& html)
    {
        ShowPage(std::string(kFocusLog) + html);
        ScreenMove(Form1->Label1.Widget().gobj(), 4, 4);
        ASSERT_TRUE(
            PumpUntil([] { return Form1->Window().has_toplevel_focus(); }, 10s, "the window's focus"));
    }

    // Presses `keys` (a key or a chord, "shift+Tab") and waits for the
    // window's focus to leave where it was.
    ::testing::AssertionResult PressAndLeave(const std::string& keys)
    {
        Gtk::Widget* before = Focused();
        ScreenKey(keys);
        return PumpUntil([&] { return Focused() != before; }, 10s, "the focus to move on");
    }

    // Presses `keys` and waits for the element `id` of the page to take
    // the focus.
    ::testing::AssertionResult PressInPage(const std::string& keys, const std::string& id)
    {
        ScreenKey(keys);
        return PumpUntil([&] { return ActiveElement() == id; }, 10s,
                         "the page's " + id + " to take the focus");
    }

    // The element with the page's focus ("" for none), and the elements that
    // took it, in order.
    std::string ActiveElement() const { return Evaluate("document.activeElement.id"); }
    std::string FocusedInPage() const { return Evaluate("focused.join(' ')"); }
};

TEST_F(PageAccessibilityTest, ThePaneAroundThePageIsNamedAndHoldsIt)
{
    ShowPage("<title>page</title>");
    AtkObject* pane = gtk_widget_get_accessible(Pane().Widget().gobj());
    EXPECT_STREQ(atk_object_get_name(pane), "ページ");
    EXPECT_EQ(atk_object_get_parent(gtk_widget_get_accessible(GTK_WIDGET(View()))), pane);
}

TEST_F(PageAccessibilityTest, TabGoesStraightToThePagesElementsAndOnOneControlAtATime)
{
    ShowWithKeyboard("<a id='first' href='/next'>first</a> <a id='second' href='/next'>second</a>");
    GtkWidget* view = GTK_WIDGET(View());
    // The channel display comes last in the window's order, the page first.
    Form1->Edit2.Widget().grab_focus();
    ASSERT_EQ(Focused(), &Form1->Edit2.Widget());

    // One Tab: the keyboard is on the page's first link, with no stop on the
    // page as a whole before it.
    ASSERT_TRUE(PressAndLeave("Tab"));
    EXPECT_EQ(Focused()->gobj(), view) << FocusedName();
    EXPECT_TRUE(PumpUntil([&] { return ActiveElement() == "first"; }, 10s, "the first link's focus"));
    ASSERT_TRUE(PressInPage("Tab", "second"));
    // From the last link, on to the control after the page, not past it.
    ASSERT_TRUE(PressAndLeave("Tab"));
    EXPECT_EQ(Focused(), &Form1->Button6.Widget()) << FocusedName();

    // Back: Shift+Tab from that control onto the page's last link, and from
    // its first link to the control before the page.
    ASSERT_TRUE(PressAndLeave("shift+Tab"));
    EXPECT_EQ(Focused()->gobj(), view) << FocusedName();
    EXPECT_TRUE(PumpUntil([&] { return ActiveElement() == "second"; }, 10s, "the last link's focus"));
    ASSERT_TRUE(PressInPage("shift+Tab", "first"));
    ASSERT_TRUE(PressAndLeave("shift+Tab"));
    EXPECT_EQ(Focused(), &Form1->Edit2.Widget()) << FocusedName();

    // Each stop once, in order.
    EXPECT_EQ(FocusedInPage(), "first second second first");
}

TEST_F(PageAccessibilityTest, APageWithNothingToFocusIsOneStop)
{
    ShowWithKeyboard("<p id='text'>Only text.</p>");
    GtkWidget* view = GTK_WIDGET(View());
    Form1->Edit2.Widget().grab_focus();

    // Tab: the keyboard is on the page itself, where the arrows scroll it.
    ASSERT_TRUE(PressAndLeave("Tab"));
    ASSERT_EQ(Focused()->gobj(), view) << FocusedName();
    // The page has answered since the key, and the focus has stayed.
    EXPECT_EQ(ActiveElement(), "");
    EXPECT_TRUE(PumpUntilIdle());
    EXPECT_EQ(Focused()->gobj(), view) << FocusedName();

    // The next Tab goes on to the control after the page, Shift+Tab from
    // there to the page and on to the control before it.
    ASSERT_TRUE(PressAndLeave("Tab"));
    EXPECT_EQ(Focused(), &Form1->Button6.Widget()) << FocusedName();
    ASSERT_TRUE(PressAndLeave("shift+Tab"));
    EXPECT_EQ(Focused()->gobj(), view) << FocusedName();
    EXPECT_EQ(ActiveElement(), "");
    EXPECT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(PressAndLeave("shift+Tab"));
    EXPECT_EQ(Focused(), &Form1->Edit2.Widget()) << FocusedName();
}

TEST_F(PageAccessibilityTest, AfterTabLeavesThePageItsNextKeyStillReachesIt)
{
    ShowWithKeyboard("<input id='box'>");
    GtkWidget* view = GTK_WIDGET(View());
    Form1->Edit2.Widget().grab_focus();
    ASSERT_TRUE(PressAndLeave("Tab"));
    ASSERT_TRUE(PumpUntil([&] { return ActiveElement() == "box"; }, 10s, "the box's focus"));
    ASSERT_TRUE(PressAndLeave("Tab"));
    ASSERT_EQ(Focused(), &Form1->Button6.Widget()) << FocusedName();

    // A click back into the box, and typing: every letter is the page's.
    ScreenClick(view, 20, 15);
    ASSERT_TRUE(PumpUntil([&] { return ActiveElement() == "box"; }, 10s, "the box's focus again"));
    ScreenType("abc");
    EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.getElementById('box').value") == "abc"; }, 10s,
                          "the typed text in the box"))
        << Evaluate("document.getElementById('box').value");
}

TEST_F(PageAccessibilityTest, TabGoesIntoADialogOverThePage)
{
    ShowWithKeyboard(
        "<a id='first' href='/next'>first</a>"
        "<script>onload = () => setTimeout(() => alert('a word from the page'))</script>");
    GtkWidget* view = GTK_WIDGET(View());
    // The engine shows the script's dialog inside the view.
    auto dialogShown = [&] {
        bool shown = false;
        gtk_container_forall(
            GTK_CONTAINER(view),
            +[](GtkWidget* child, gpointer found) {
                if (gtk_widget_get_visible(child)) *static_cast<bool*>(found) = true;
            },
            &shown);
        return shown;
    };
    ASSERT_TRUE(PumpUntil(dialogShown, 10s, "the page's dialog"));
    Form1->Edit2.Widget().grab_focus();

    // Tab: the keyboard is in the dialog, not on the page behind it.
    ASSERT_TRUE(PressAndLeave("Tab"));
    ASSERT_NE(Focused(), nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(Focused()->gobj(), view)) << FocusedName();
}

}  // namespace
