/*
 * Drives the register dialog, which stores the address of the page on show under a channel number.
 * Clicking Button4 on the main window returns only after the dialog has closed, so the user's part
 * is queued as an idle callback beforehand and runs inside the dialog's own loop. Afterwards the
 * tests compare the channel table, the channel number, the address box, the calls the fake pane
 * recorded and the lines of urls.txt. The global RegistOK must be back at 0 by then, or an
 * accepted number could be applied by a later dialog.
 */
#include "support/FileSizeLimit.h"
#include "support/UiTest.h"

#include "app/WebBrowser.h"

#include <glibmm/main.h>

namespace {

using namespace std::chrono_literals;

class RegistTest : public UiTest {
protected:
    // The channel file has to exist before Start reads it. The calls are cleared last, which drops
    // the first navigation, so a test sees only what its own registration asks of the pane.
    void SetUp() override
    {
        WriteChannels();
        Start();
        Form1->Show();
        Pane().location = u"http://shown.example/page";
        Pane().calls.clear();
    }

    // Runs the register command; `inDialog` acts as the person while the
    // dialog is open and must leave it closed. A dialog still open after 20
    // seconds fails the test and is closed, so that the command returns.
    void Register(const std::function<void()>& inDialog)
    {
        // The callbacks may capture locals by reference because the click below does not return
        // before the dialog has closed. `ran` guards against a dialog that never opened, in which
        // case the checks inside would be skipped unnoticed.
        bool ran = false;
        Glib::signal_idle().connect_once([&] {
            ran = true;
            EXPECT_TRUE(Regist->Visible());
            EXPECT_TRUE(Regist->Window().get_modal());
            inDialog();
        });
        sigc::connection deadline = Glib::signal_timeout().connect(
            [] {
                ADD_FAILURE() << "the register dialog was still open after 20 s";
                Regist->Close();
                return false;
            },
            20000);
        Form1->Button4.Click();
        // Without this the timer would outlive the call and report a failure in whatever runs 20
        // seconds later.
        deadline.disconnect();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(Regist->Visible());
    }

    // Typing replaces the old entry, and OK is then pressed. A rejected entry leaves the dialog
    // open, so calls can follow one another.
    void Enter(const std::string& text)
    {
        Regist->Edit1.Type(text);
        Regist->Button2.Click();
    }

    std::vector<std::string> Table() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < Form1->ListBox1.Items.Count(); ++i) items.push_back(Form1->ListBox1.Items.Get(i));
        return items;
    }
};

TEST_F(RegistTest, DialogStandsAsDesigned)
{
    // The dialog is built by Start and merely hidden, so its design can be checked without opening
    // it.
    EXPECT_EQ(Regist->Window().get_title(), "登録");
    EXPECT_EQ(Regist->ClientWidth(), 240);
    EXPECT_EQ(Regist->ClientHeight(), 105);
    EXPECT_EQ(Regist->Label1.Caption(), "登録するチャンネル数を入力してください。");
    EXPECT_EQ(Regist->Label2.Caption(), "Ch");
    EXPECT_EQ(Regist->Button1.Caption(), "ｷｬﾝｾﾙ");
    EXPECT_EQ(Regist->Button2.Caption(), "OK");
    EXPECT_EQ(Regist->Edit1.Bounds(), (forms::TBounds{96, 40, 33, 20}));
    EXPECT_EQ(Regist->Button2.Bounds(), (forms::TBounds{144, 80, 49, 17}));
    EXPECT_FALSE(Regist->Visible());
}

TEST_F(RegistTest, RejectedEntriesKeepTheDialogOpenWithTheirMessages)
{
    const std::vector<std::string> before = Table();
    Register([&] {
        // An empty entry gets the range message, three spaces fail the conversion and raise an
        // error, and 100 and -1 are numbers just outside 0 to 99. The four boxes below are in this
        // order.
        Enter("");
        Enter("   ");
        Enter("100");
        Enter("-1");
        EXPECT_TRUE(Regist->Visible());
        EXPECT_EQ(Regist->Edit1.Text(), "-1");
        EXPECT_EQ(RegistOK, 0);
        Regist->Button1.Click();  // ｷｬﾝｾﾙ
    });
    ASSERT_EQ(presenter.boxes.size(), 4u);
    EXPECT_EQ(presenter.boxes[0].kind, "message");
    EXPECT_EQ(presenter.boxes[0].caption, "Korvane");
    EXPECT_EQ(presenter.boxes[0].text, "0-99の数字を入力してください");
    EXPECT_EQ(presenter.boxes[1].kind, "error");
    EXPECT_EQ(presenter.boxes[1].text, "'   ' は整数ではありません.");
    EXPECT_EQ(presenter.boxes[2].text, "0-99の数字を入力してください");
    EXPECT_EQ(presenter.boxes[3].text, "0-99の数字を入力してください");

    // Nothing in the main window changed.
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Form1->UpDown1.Position(), 0);
    EXPECT_EQ(Form1->Edit2.Text(), "00");
    EXPECT_EQ(Form1->Edit1.Text(), DefaultURL);
    // A cancelled dialog does not even ask the pane for its location.
    EXPECT_TRUE(Pane().calls.empty());
}

TEST_F(RegistTest, TheCloseBoxCancelsAndEscapePressesNothing)
{
    const std::vector<std::string> before = Table();
    Register([&] {
        // 5 would be accepted, so the unchanged table at the end proves that neither Escape, nor
        // Enter, nor the close box counts as OK.
        Regist->Edit1.Type("5");
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        key->key.window = GDK_WINDOW(g_object_ref(Regist->Window().get_window()->gobj()));
        key->key.keyval = GDK_KEY_Escape;
        gdk_event_set_device(key,
                             gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(key);
        gdk_event_free(key);
        dynamic_cast<Gtk::Entry&>(Regist->Edit1.Widget()).activate();  // Enter in the entry box
        EXPECT_TRUE(Regist->Visible());

        GdkEvent* close = gdk_event_new(GDK_DELETE);
        close->any.window = GDK_WINDOW(g_object_ref(Regist->Window().get_window()->gobj()));
        gtk_main_do_event(close);
        gdk_event_free(close);
    });
    EXPECT_EQ(Table(), before);
    EXPECT_TRUE(Pane().calls.empty());
    // The delete event was meant for the dialog alone and must not close the main window with it.
    EXPECT_TRUE(Form1->Window().get_visible());
}

TEST_F(RegistTest, RegisteringAnotherChannelMovesThereAndLoadsItOnce)
{
    // The leading space is tolerated by the conversion, and the number is shown with two digits,
    // as "07".
    Register([this] { Enter(" 7"); });
    EXPECT_EQ(RegistOK, 0);
    EXPECT_EQ(Form1->ListBox1.Items.Get(7), "http://shown.example/page");
    EXPECT_EQ(Form1->UpDown1.Position(), 7);
    EXPECT_EQ(Form1->Edit2.Text(), "07");
    EXPECT_EQ(Form1->Edit1.Text(), "http://shown.example/page");
    // The location is read once and loaded once: moving to channel 7 must not navigate a second
    // time.
    EXPECT_EQ(Pane().calls, (std::vector<std::string>{"LocationURL", "Navigate:http://shown.example/page"}));
}

TEST_F(RegistTest, RegisteringTheChannelOnDisplayStoresWithoutLoading)
{
    // "$0" is zero in hexadecimal notation. Channel 0 is already selected, so the number does not
    // change and no navigation follows.
    Register([this] { Enter("$0"); });
    EXPECT_EQ(Form1->ListBox1.Items.Get(0), "http://shown.example/page");
    EXPECT_EQ(Form1->Edit1.Text(), "http://shown.example/page");
    EXPECT_EQ(Form1->Edit2.Text(), "00");
    EXPECT_EQ(Pane().calls, std::vector<std::string>{"LocationURL"});
}

TEST_F(RegistTest, AnEmptyLocationStoresAnEmptyEntryThatSurvivesTheClose)
{
    Pane().location = u"";
    Register([this] { Enter("3"); });
    EXPECT_EQ(Form1->ListBox1.Items.Get(3), "");
    Form1->Close();
    // A search with rfind from position 0 can match only at the very start, so this tests the
    // beginning of the file. Channel 3 is an empty line there, not a space.
    EXPECT_EQ(ReadBytes("urls.txt")
                  .rfind("100\r\nhttp://ch0.example/\r\nhttp://ch1.example/\r\nhttp://ch2.example/\r\n"
                         "\r\nhttp://ch4.example/\r\n",
                         0),
              0u);
}

TEST_F(RegistTest, ANumberAcceptedWhenTheLocationFailedIsNeverAppliedLater)
{
    // The number 9 is accepted first and reading the location fails after that. RegistOK must be
    // cleared on this path too, or the cancelled dialog further down would still store channel 9.
    Pane().locationError = "失敗しました";
    Register([this] { Enter("9"); });
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, "失敗しました.");
    EXPECT_EQ(RegistOK, 0);
    EXPECT_EQ(Form1->ListBox1.Items.Get(9), "http://ch9.example/");

    Pane().locationError.reset();
    Register([this] { Regist->Button1.Click(); });
    EXPECT_EQ(Form1->ListBox1.Items.Get(9), "http://ch9.example/");
    EXPECT_EQ(Form1->UpDown1.Position(), 0);
}

TEST_F(RegistTest, TheDialogRemembersTheTextAndStartsInTheEntryBox)
{
    Register([this] {
        EXPECT_EQ(Regist->Window().get_focus(), &Regist->Edit1.Widget())
            << (Regist->Window().get_focus() ? G_OBJECT_TYPE_NAME(Regist->Window().get_focus()->gobj())
                                             : "none");
        // "abc" is no number, so the dialog stays open and has to be cancelled. The text is still
        // there at the next opening.
        Enter("abc");
        Regist->Button1.Click();
    });
    Register([this] {
        EXPECT_EQ(Regist->Edit1.Text(), "abc");
        Regist->Button1.Click();
    });
}

TEST_F(RegistTest, BrowserEventsAreHandledWhileTheDialogIsOpen)
{
    Register([&] {
        // The page changes while the dialog is open. The location is read only once the number is
        // accepted, so channel 12 gets the new address.
        Pane().location = u"http://moved.example/";
        Pane().FireDownloadComplete();
        EXPECT_EQ(Form1->Edit1.Text(), "http://moved.example/");
        Enter("12");
    });
    EXPECT_EQ(Form1->ListBox1.Items.Get(12), "http://moved.example/");
}

// Line `index` of the channel file (line 0 is the count).
std::string ChannelFileLine(int index)
{
    // Cuts `index` lines off the front, each with its two-byte line end, and returns what stands
    // before the next one. Channel n is on line n + 1.
    std::string file = ReadBytes("urls.txt");
    for (int i = 0; i < index; ++i) file.erase(0, file.find("\r\n") + 2);
    return file.substr(0, file.find("\r\n"));
}

TEST_F(RegistTest, ARegistrationIsInTheChannelFileWhenTheDialogCloses)
{
    // The main window is not closed in this test, so the entry can only have been written by the
    // register command itself. Channel 41 is checked to show that its neighbour kept its place.
    Register([this] { Enter("42"); });
    EXPECT_EQ(ChannelFileLine(0), "100");
    EXPECT_EQ(ChannelFileLine(1 + 41), "http://ch41.example/");
    EXPECT_EQ(ChannelFileLine(1 + 42), "http://shown.example/page");
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(RegistTest, ARegistrationThatCannotBeSavedIsReportedAtOnceAndSavedByTheClose)
{
    const std::string before = ReadBytes("urls.txt");
    {
        // 100 bytes are far too few for 100 channel lines, so the save fails. The old file must
        // survive it whole.
        FileSizeLimit full(100);  // the disk fills up
        Register([this] { Enter("42"); });
    }
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    EXPECT_EQ(presenter.boxes[0].text, "\"urls.txt\" を保存できません: File too large.");
    EXPECT_EQ(ReadBytes("urls.txt"), before);
    // The steps before the save all ran, and the entry waits for the close.
    EXPECT_EQ(Form1->Edit2.Text(), "42");
    EXPECT_EQ(Form1->ListBox1.Items.Get(42), "http://shown.example/page");

    // The limit ended with the block above, so this save succeeds and brings the waiting entry
    // into the file.
    Form1->Close();
    EXPECT_EQ(ChannelFileLine(1 + 42), "http://shown.example/page");
}

TEST_F(RegistTest, ASignalInTheTurnThatAcceptsTheNumberLosesNothing)
{
    // OK is handled and the signal comes in the same turn of the loop, before
    // the dialog's loop can see that it closed: the close sequence saves
    // first, the register command stores the entry after it.
    Glib::signal_idle().connect_once([this] {
        // Queued before the click, this inner callback runs in the loop of the dialog that the
        // click opens. The outer one makes the click itself happen inside Run.
        Glib::signal_idle().connect_once([this] {
            Enter("42");
            forms::Application->EndBySignal();
        });
        Form1->Button4.Click();
    });
    forms::Application->Run();
    EXPECT_TRUE(forms::Application->Terminated());
    EXPECT_EQ(ChannelFileLine(1 + 42), "http://shown.example/page");
    EXPECT_FALSE(ReadBytes("Korvane.ini").empty());
}

}  // namespace

namespace {

// The register stores the page on show, so it writes the box even over text
// the user has typed and not sent.
TEST_F(RegistTest, RegisteringOverTypedTextStoresThePageOnShow)
{
    // Channel 0 is on display, so no navigation follows that could refresh the box. The new text
    // in it can only come from the register command.
    Form1->Edit1.Type("half-typ");
    Register([this] { Enter("0"); });
    EXPECT_EQ(Form1->ListBox1.Items.Get(0), "http://shown.example/page");
    EXPECT_EQ(Form1->Edit1.Text(), "http://shown.example/page");
    EXPECT_EQ(Pane().calls, std::vector<std::string>{"LocationURL"});
}

}  // namespace
