/*
 * Checks the main window on screen and through its files: where the controls stand, where Tab
 * leads, how the pane and address box follow the client area, and what start-up and close do with
 * Korvane.ini and urls.txt. A test of what is read writes its files before Start, since the
 * placement and the channel table are taken from them there, and then looks at the global Form1.
 * The pane is a fake that records its calls, so layouts and navigations can be compared in order.
 * The start-up error tests replace the CreateBrowserPane hook and call RunKorvane instead of
 * Start.
 */
#include "support/ScreenInput.h"
#include "support/UiTest.h"

#include "app/Program.h"
#include "app/WebBrowser.h"
#include "forms/Exceptions.h"
#include "forms/Messages.h"
#include "forms/ToolkitLimits.h"

#include <glibmm/fileutils.h>
#include "support/FileSizeLimit.h"

#include <filesystem>
#include <limits>

namespace {

using namespace std::chrono_literals;

class MainWindowTest : public UiTest {};

// Copies the channel list out of the form, so that a test can compare all entries and their order
// at once. Form1 must exist.
std::vector<std::string> ChannelTable()
{
    std::vector<std::string> items;
    for (int i = 0; i < Form1->ListBox1.Items.Count(); ++i) items.push_back(Form1->ListBox1.Items.Get(i));
    return items;
}

TEST_F(MainWindowTest, ControlsStandAtTheirDesignedPixels)
{
    Start();
    Form1->Show();

    struct Expected {
        forms::TControl* control;
        forms::TBounds bounds;
    };
    const std::vector<Expected> expected = {
        {&Form1->Button1, {24, 8, 49, 25}},    {&Form1->Button5, {312, 8, 49, 25}},
        {&Form1->Button6, {8, 96, 25, 17}},    {&Form1->Button25, {56, 168, 25, 17}},
        {&Form1->Button24, {56, 240, 25, 17}}, {&Form1->Edit2, {16, 48, 33, 29}},
        {&Form1->UpDown1, {48, 48, 9, 29}},    {&Form1->Label1, {64, 56, 16, 16}},
    };
    // Takes the rectangle from the toolkit's allocation and not from the control's own Bounds, so
    // the test sees where GTK really put the widget.
    auto bounds = [](forms::TControl* control) {
        const Gtk::Allocation a = control->Widget().get_allocation();
        return forms::TBounds{a.get_x(), a.get_y(), a.get_width(), a.get_height()};
    };
    // Shown and laid out by the toolkit; then every control is where designed.
    PumpUntil(
        [&] {
            if (!Form1->Window().get_mapped()) return false;
            for (const auto& e : expected)
                if (!(bounds(e.control) == e.bounds)) return false;
            return true;
        },
        5s);
    ASSERT_TRUE(Form1->Window().get_mapped());
    // The result of the wait above is not checked. If the layout never settles, this loop names
    // each control that is out of place, which tells more than a timeout would.
    for (const auto& e : expected) EXPECT_EQ(bounds(e.control), e.bounds) << e.control->Widget().get_name();
    EXPECT_EQ(Form1->Button1.Caption(), "戻る");
    EXPECT_EQ(Form1->Button4.Caption(), "登録");
    EXPECT_EQ(Form1->Button25.Caption(), "00");
    EXPECT_EQ(Form1->Window().get_title(), "Korvane");
    EXPECT_EQ(forms::Application->Title(), "Korvane");
    EXPECT_EQ(Form1->Edit2.Text(), "00");
    EXPECT_EQ(Form1->UpDown1.Position(), 0);
    // The cast to a reference throws if the widget is no Gtk::Entry, so this line checks the kind
    // of widget as well as that the user cannot type into it.
    EXPECT_FALSE(dynamic_cast<Gtk::Entry&>(Form1->Edit2.Widget()).get_editable());

    // The status bar lies along the bottom at full width.
    const Gtk::Allocation bar = Form1->StatusBar1.Widget().get_allocation();
    // Top plus height must meet the client area's lower edge, whatever height the toolkit gave the
    // bar.
    EXPECT_EQ(bar.get_y() + bar.get_height(), Form1->ClientHeight());
    EXPECT_EQ(bar.get_width(), Form1->ClientWidth());
}

TEST_F(MainWindowTest, TheTabKeyMovesTheFocusInTheDesignedOrder)
{
    Start();
    // The fake pane takes the focus as the engine's view does.
    Pane().Widget().set_can_focus(true);
    Form1->Show();
    ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 10s, "the window on screen"));
    // The keyboard goes where the pointer is (no window manager gives focus).
    ScreenMove(Form1->Label1.Widget().gobj(), 4, 4);
    ASSERT_TRUE(PumpUntil([] { return Form1->Window().has_toplevel_focus(); }, 10s, "the window's focus"));

    // The order does not follow the numbers in the names: Button12 is followed by 15, 16 and 17,
    // and only then by 13, 14 and 18. The pane comes first, and Edit2 is the last of the 29 stops.
    const std::vector<forms::TControl*> designed = {
        Form1->CppWebBrowser1.get(),
        &Form1->Button6,
        &Form1->Button7,
        &Form1->Button8,
        &Form1->Button9,
        &Form1->Button10,
        &Form1->Button11,
        &Form1->Button12,
        &Form1->Button15,
        &Form1->Button16,
        &Form1->Button17,
        &Form1->Button13,
        &Form1->Button14,
        &Form1->Button18,
        &Form1->Button19,
        &Form1->Button20,
        &Form1->Button21,
        &Form1->Button22,
        &Form1->Button23,
        &Form1->Button24,
        &Form1->Button25,
        &Form1->Button1,
        &Form1->Button2,
        &Form1->Button3,
        &Form1->Button4,
        &Form1->Button5,
        &Form1->Edit1,
        &Form1->UpDown1,
        &Form1->Edit2,
    };
    auto focused = [] { return Form1->Window().get_focus(); };
    // Names the widget's type for the failure message and copes with a window in which nothing has
    // the focus.
    auto name = [](Gtk::Widget* widget) { return widget ? G_OBJECT_TYPE_NAME(widget->gobj()) : "none"; };
    // From the first stop, Tab after Tab, round to the first once more.
    designed.front()->Widget().grab_focus();
    ASSERT_EQ(focused(), &designed.front()->Widget());
    // The loop runs one step past the last index and takes the remainder, so stop 29 is 29 % 29 =
    // 0 and the last Tab must lead back to the pane.
    for (std::size_t stop = 1; stop <= designed.size(); ++stop) {
        Gtk::Widget& expected = designed[stop % designed.size()]->Widget();
        // The wait ends as soon as the focus moves anywhere. A wrong stop is therefore reported by
        // the comparison below, and only a focus that does not move at all runs into the timeout.
        Gtk::Widget* before = focused();
        ScreenKey("Tab");
        ASSERT_TRUE(PumpUntil([&] { return focused() != before; }, 10s, "the focus to move on"))
            << "Tab from stop " << stop - 1;
        EXPECT_EQ(focused(), &expected) << "tab stop " << stop << " is a " << name(focused());
    }
}

TEST_F(MainWindowTest, LayoutRuleFitsPaneAndAddressBoxToTheClientArea)
{
    Start();
    struct Case {
        int clientWidth, clientHeight;
        forms::TBounds pane;
        int addressWidth;
    };
    // The pane is 88 narrower and 128 lower than the client area, and the address box 138
    // narrower: 931 gives 843 and 793, 673 gives 545. The last case checks that the rule does not
    // clamp: 60 - 88 = -28 and 60 - 138 = -78 are kept as they are.
    for (const Case& c : {Case{931, 673, {88, 96, 843, 545}, 793}, Case{700, 500, {88, 96, 612, 372}, 562},
                          Case{60, 100, {88, 96, -28, -28}, -78}}) {
        // The setters take the outer size, so whatever the frame adds at this moment is put on top
        // of the wanted client size.
        Form1->SetWidth(c.clientWidth + (Form1->GetWidth() - Form1->ClientWidth()));
        Form1->SetHeight(c.clientHeight + (Form1->GetHeight() - Form1->ClientHeight()));
        EXPECT_EQ(Form1->CppWebBrowser1->Bounds(), c.pane) << c.clientWidth;
        EXPECT_EQ(Form1->Edit1.Bounds(), (forms::TBounds{96, 56, c.addressWidth, 20}));
        EXPECT_EQ(Form1->StatusBar1.Bounds(), (forms::TBounds{0, c.clientHeight - 25, c.clientWidth, 25}));
    }
}

TEST_F(MainWindowTest, WithoutFilesTheWindowOpensAsDesignedOnTheDefaultAddress)
{
    Start();
    EXPECT_EQ(Form1->GetLeft(), 305);
    EXPECT_EQ(Form1->GetTop(), 250);
    EXPECT_EQ(Form1->GetWidth(), 939);
    EXPECT_EQ(Form1->GetHeight(), 707);
    // Without a channel file, all 100 entries hold the default address.
    EXPECT_EQ(ChannelTable(), std::vector<std::string>(100, DefaultURL));
    EXPECT_EQ(Form1->Edit1.Text(), DefaultURL);
    EXPECT_EQ(Form1->Edit2.Text(), "00");
    // Nothing but the first navigation: no layout ran during construction.
    EXPECT_EQ(Pane().calls, std::vector<std::string>{"Navigate:" + DefaultURL});
}

TEST_F(MainWindowTest, PlacementFileWithAnotherSizeLaysOutBeforeTheFirstNavigation)
{
    // The lines are left, top, width and height. The first layout has the new width with the
    // designed height, 800 - 88 = 712 by 707 - 128 = 579; the second has both new values, so the
    // height becomes 600 - 128 = 472.
    WriteBytes("Korvane.ini", "10\r\n20\r\n800\r\n600\r\n");
    Start();
    EXPECT_EQ(Form1->GetLeft(), 10);
    EXPECT_EQ(Form1->GetTop(), 20);
    // Width first (one layout, the hidden window has no frame yet), then
    // Height (a second), and only then the first navigation.
    EXPECT_EQ(Pane().calls, (std::vector<std::string>{"SetBounds:88,96,712,579", "SetBounds:88,96,712,472",
                                                      "Navigate:" + DefaultURL}));
}

TEST_F(MainWindowTest, PlacementFileWithTheDesignedSizeOnlyMovesTheWindow)
{
    // 939 by 707 is the designed size, so writing it changes nothing and no SetBounds reaches the
    // pane. The negative position is taken as it stands.
    WriteBytes("Korvane.ini", "-40\r\n-8\r\n939\r\n707\r\n");
    Start();
    EXPECT_EQ(Form1->GetLeft(), -40);
    EXPECT_EQ(Form1->GetTop(), -8);
    EXPECT_EQ(Pane().calls, std::vector<std::string>{"Navigate:" + DefaultURL});
}

TEST_F(MainWindowTest, ARectangleOnNoMonitorOpensAtTheDesignedPosition)
{
    // With a width of 939 the right edge would lie at -29061, so no part of the window could be
    // seen. Only the position is replaced, by 305, 250.
    WriteBytes("Korvane.ini", "-30000\r\n-30000\r\n939\r\n707\r\n");
    Start();
    Form1->Show();
    EXPECT_EQ(Form1->GetLeft(), 305);
    EXPECT_EQ(Form1->GetTop(), 250);
}

TEST_F(MainWindowTest, WithAChannelFileThePaneStillStartsOnTheDefaultAddress)
{
    WriteBytes("urls.txt", "2\r\nhttp://a.example/\r\nhttp://b.example/\r\n");
    Start();
    EXPECT_EQ(Form1->ListBox1.Items.Get(0), "http://a.example/");
    // The file names two channels; an entry beyond them reads as a single space, neither empty nor
    // the default address.
    EXPECT_EQ(Form1->ListBox1.Items.Get(2), " ");
    EXPECT_EQ(Navigations(), std::vector<std::string>{DefaultURL});
}

TEST_F(MainWindowTest, ClosingWritesBothFilesAlsoWhenNothingChanged)
{
    WriteBytes("urls.txt", "1\r\nhttp://a.example/\r\n");
    WriteBytes("Korvane.ini", "11\r\n22\r\n900\r\n650\r\n");
    Start();
    Form1->Close();
    EXPECT_TRUE(forms::Application->Terminated());
    // The prefix is 27 bytes long: 5 for the count line, 19 for the address line and 3 for the
    // space that fills the second channel.
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 27), "100\r\nhttp://a.example/\r\n \r\n");
    EXPECT_EQ(ReadBytes("Korvane.ini"), "11\r\n22\r\n900\r\n650\r\n");
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(MainWindowTest, AFailedSaveIsShownForEachFileInOrderAndTheCloseCompletes)
{
    Start();
    // Written after Start, so this text is not read as channels or placement. It is the old
    // content that a failed save must leave alone.
    WriteBytes("urls.txt", "keep");
    WriteBytes("Korvane.ini", "keep");
    {
        // The limit lasts until the end of the block, so it covers the close and nothing after it.
        FileSizeLimit full(0);
        Form1->Close();
    }

    EXPECT_TRUE(forms::Application->Terminated());
    // Two boxes show that the failure on the first file did not keep the second from being tried,
    // and that neither stopped the program from ending.
    ASSERT_EQ(presenter.boxes.size(), 2u);
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    EXPECT_EQ(presenter.boxes[0].caption, "Korvane");
    EXPECT_NE(presenter.boxes[0].text.find("\"urls.txt\""), std::string::npos) << presenter.boxes[0].text;
    EXPECT_NE(presenter.boxes[0].text.find("File too large"), std::string::npos);
    EXPECT_NE(presenter.boxes[1].text.find("\"Korvane.ini\""), std::string::npos);
    EXPECT_EQ(ReadBytes("urls.txt"), "keep");
    EXPECT_EQ(ReadBytes("Korvane.ini"), "keep");
}

TEST_F(MainWindowTest, ClosingThroughTheWindowSystemRunsTheCloseSequence)
{
    Start();
    Form1->Show();
    ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 5s));
    // A delete event is what GTK receives when the user closes a window. Passing it to
    // gtk_main_do_event takes the same route as a real one, without calling Close directly.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(Form1->Window().get_window()->gobj()));
    gtk_main_do_event(event);
    gdk_event_free(event);
    EXPECT_TRUE(forms::Application->Terminated());
    EXPECT_TRUE(std::filesystem::exists("urls.txt"));
    EXPECT_TRUE(std::filesystem::exists("Korvane.ini"));
}

TEST_F(MainWindowTest, StartUpErrorShowsOneBoxAndLeavesNoWindowAndNoFiles)
{
    WriteBytes("urls.txt", "1\r\nx\r\n");
    // Creating the pane is made to fail, which breaks off the start-up before the main window is
    // complete.
    CreateBrowserPane = [](forms::PixelFixed&, const forms::TBounds&,
                           int) -> std::unique_ptr<browser::BrowserPane> {
        throw forms::EOleSysError("ブラウザーを作成できません");
    };
    char name[] = "/usr/bin/korvane";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunKorvane(1, argv), 1);
    // Both global form pointers must be null again, so that nothing can reach a half-built form.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Regist, nullptr);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    // The caption is the program's title and does not come from the path in argv[0].
    EXPECT_EQ(presenter.boxes[0].caption, "Korvane");
    EXPECT_EQ(presenter.boxes[0].text, "ブラウザーを作成できません.");
    // A close would have written 100 entries and a placement file. The untouched channel file and
    // the absent Korvane.ini show that no close sequence ran.
    EXPECT_EQ(ReadBytes("urls.txt"), "1\r\nx\r\n");
    EXPECT_FALSE(std::filesystem::exists("Korvane.ini"));
}

TEST_F(MainWindowTest, StartUpErrorsOfAnyTypeAreShownInTheErrorBox)
{
    // A Glib::Error is no std::exception; an error of unknown type has no text.
    struct Case {
        std::function<void()> fail;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {[] { throw Glib::FileError(Glib::FileError::NO_SUCH_ENTITY, "no such thing"); }, "no such thing."},
        {[] { throw 42; }, forms::messages::UnknownError() + "."},
    };
    for (const Case& c : cases) {
        presenter.boxes.clear();
        CreateBrowserPane = [&](forms::PixelFixed&, const forms::TBounds&,
                                int) -> std::unique_ptr<browser::BrowserPane> {
            // Both cases throw here, so the return below only gives the lambda a value to end
            // with.
            c.fail();
            return nullptr;
        };
        char name[] = "korvane";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(RunKorvane(1, argv), 1);
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].kind, "error");
        EXPECT_EQ(presenter.boxes[0].text, c.shown);
        EXPECT_FALSE(std::filesystem::exists("Korvane.ini"));
    }
}

TEST_F(MainWindowTest, PlacementValuesAtTheEdgesOfIntNeitherWrapNorReachTheToolkit)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int left, top, width, height;
    };
    // Each value is a limit of int or one step inside it. The layout rule subtracts from them, and
    // the lowest int minus 88 does not fit: wrapped round it would be 2147483560, a huge pane in
    // place of a negative one. The sign checks below catch that.
    for (const Case& c : {Case{kMin, kMin, kMin, kMin}, Case{kMax, kMax, kMax, kMax},
                          Case{kMax, kMin, kMin, kMax}, Case{kMin + 1, kMax - 1, kMax - 1, kMin + 1}}) {
        const std::string file = std::to_string(c.left) + "\r\n" + std::to_string(c.top) + "\r\n" +
                                 std::to_string(c.width) + "\r\n" + std::to_string(c.height) + "\r\n";
        SCOPED_TRACE(file);
        WriteBytes("Korvane.ini", file);
        Start();
        // The layout rule's numbers keep their sign: a window "narrower than
        // nothing" gives the pane no width, never a huge one.
        const forms::TBounds pane = Form1->CppWebBrowser1->Bounds();
        EXPECT_EQ(pane.Width < 0, c.width < 0);
        EXPECT_EQ(pane.Height < 0, c.height < 0);
        EXPECT_EQ(Form1->Edit1.Bounds().Width < 0, c.width < 0);

        Form1->Show();
        ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 10s));
        // No larger than the screen (1600 x 1200 here): a window of 32767
        // pixels square took the X server a minute to draw.
        int width = 0, height = 0;
        Form1->Window().get_size(width, height);
        EXPECT_TRUE(width >= 1 && width <= forms::LargestUsefulSize().Width) << width;
        EXPECT_TRUE(height >= 1 && height <= forms::LargestUsefulSize().Height) << height;
        // The forms have to go before the next round, because each case calls Start again to build
        // them from its own file.
        forms::Application->DestroyForms();
    }
    // Extreme numbers are valid input: they are brought into range without an error box.
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
