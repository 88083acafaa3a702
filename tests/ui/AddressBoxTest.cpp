/*
 * Checks what the address box sends to the pane and what may overwrite its text: typing, a
 * finished download, a channel key or a paste. A test sets Pane().location, delivers it with
 * FireDownloadComplete() and reads the box, or clicks a button and reads the calls the pane
 * recorded. Typed text holds off the page's location until the user navigates, so the order of
 * typing, download and click decides the result. Text() gives the box in the program's code page
 * and ShownText() gives it in UTF-8, which is why some tests compare both.
 */
#include "support/Press.h"
#include "support/UiTest.h"
#include "support/UsingCodePage.h"

#include <gtkmm/clipboard.h>

namespace {

class AddressBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        // Clearing after the start drops whatever the start itself asked of the pane.
        Start();
        Pane().calls.clear();
    }
};

TEST_F(AddressBoxTest, GoSendsTheBoxExactlyAsItStandsEvenWhenEmpty)
{
    // Spaces are neither trimmed nor taken for an empty box. Only the empty string differs on the
    // way: the pane records it as "<null>".
    for (const std::string& typed : {std::string(""), std::string(" "), std::string("  example.com/x  ")}) {
        Pane().calls.clear();
        AddressBox().Type(typed);
        Key("Go").Click();
        EXPECT_EQ(Pane().calls, std::vector<std::string>{"Navigate:" + (typed.empty() ? "<null>" : typed)});
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(AddressBoxTest, BackForwardAndReloadOnlyAskThePane)
{
    AddressBox().Type("typed");
    Key("戻る").Click();
    Key("進む").Click();
    Key("更新").Click();
    EXPECT_EQ(Pane().calls, (std::vector<std::string>{"GoBack", "GoForward", "Refresh"}));
    EXPECT_EQ(AddressBox().Text(), "typed");
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(AddressBoxTest, EnterInTheAddressBoxDoesNothing)
{
    AddressBox().Type("http://example.com/");
    // Emits what the Enter key emits in a GTK entry. The cast to a reference throws if the widget
    // is no entry, so the test cannot pass by activating nothing.
    dynamic_cast<Gtk::Entry&>(AddressBox().Widget()).activate();
    EXPECT_TRUE(Pane().calls.empty());
}

TEST_F(AddressBoxTest, FinishedDownloadPutsTheLocationIntoTheBox)
{
    Pane().location = u"http://example.com/landed";
    Pane().FireDownloadComplete();
    EXPECT_EQ(AddressBox().Text(), "http://example.com/landed");
    EXPECT_EQ(AddressBox().ShownText(), "http://example.com/landed");

    // An empty location is written like any other and clears the box; it does not mean "no
    // change".
    Pane().location = u"";
    Pane().FireDownloadComplete();
    EXPECT_EQ(AddressBox().Text(), "");
}

TEST_F(AddressBoxTest, WhatIsTypedStaysUntilTheUserMovesOn)
{
    // Each of the user's moves makes the box follow the page again; a
    // finished download before it leaves the typing alone.
    struct Case {
        const char* move;
        forms::TButton* button;
    };
    for (const Case& c : {Case{"Go", &Key("Go")}, Case{"戻る", &Key("戻る")}, Case{"進む", &Key("進む")},
                          Case{"更新", &Key("更新")}}) {
        SCOPED_TRACE(c.move);
        AddressBox().Type("half-typ");
        Pane().location = u"http://example.com/finished";
        Pane().FireDownloadComplete();
        EXPECT_EQ(AddressBox().Text(), "half-typ");
        EXPECT_EQ(AddressBox().ShownText(), "half-typ");

        // Drops the calls of earlier rounds, so the size check counts this click alone.
        Pane().calls.clear();
        c.button->Click();
        EXPECT_EQ(Pane().calls.size(), 1u);  // one call of the pane, as ever
        Pane().location = u"http://example.com/moved-on";
        Pane().FireDownloadComplete();
        EXPECT_EQ(AddressBox().Text(), "http://example.com/moved-on");
    }
    // A new channel is a move too.
    AddressBox().Type("half-typ");
    Press("2");
    Pane().FireDownloadComplete();
    // The pane still reports the location from the last round. It replaces the channel's address
    // only because the key ended the hold that typing had put on the box.
    EXPECT_EQ(AddressBox().Text(), "http://example.com/moved-on");
}

TEST_F(AddressBoxTest, LocationOutsideTheCodePageArrivesWithDefaultCharacters)
{
    const UsingCodePage cp932("CP932");
    Pane().location = u"http://例え.jp/é😀";
    Pane().FireDownloadComplete();
    // The four bytes are 例え in CP932. The é and the emoji have no place there and become one "?"
    // each, although the emoji takes two UTF-16 units.
    EXPECT_EQ(AddressBox().Text(), "http://\x97\xe1\x82\xa6.jp/??");
    EXPECT_EQ(AddressBox().ShownText(), "http://例え.jp/??");
    Key("Go").Click();
    // The loss is lasting: Go sends what the box holds, not the location it came from.
    EXPECT_EQ(Pane().navigated.back(), u"http://例え.jp/??");
}

TEST_F(AddressBoxTest, FailedLocationReadShowsTheErrorAndKeepsTheBox)
{
    Pane().location = u"kept";
    Pane().FireDownloadComplete();
    Pane().locationError = "ロケーションを取得できません";
    Pane().FireDownloadComplete();
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    // The full stop at the end is not part of the pane's message; it is added for the box.
    EXPECT_EQ(presenter.boxes[0].text, "ロケーションを取得できません.");
    EXPECT_EQ(AddressBox().Text(), "kept");

    // After a failed read the box still follows the page: the next finished download fills it as
    // usual.
    Pane().locationError.reset();
    Pane().location = u"http://example.com/next";
    Pane().FireDownloadComplete();
    EXPECT_EQ(AddressBox().Text(), "http://example.com/next");
}

}  // namespace

namespace {

using namespace std::chrono_literals;

TEST_F(AddressBoxTest, PastedTextKeepsItsCharactersButNotItsLineBreaks)
{
    MainForm().Show();
    ASSERT_TRUE(PumpUntil([] { return MainForm().Window().get_mapped(); }, 10s));
    auto* entry = GTK_EDITABLE(AddressBox().Widget().gobj());
    struct Case {
        std::string clipboard, box;
    };
    // CR LF, LF and a lone CR are removed without a space in their place, so "a\r\nb\nc\rd"
    // becomes "abcd". Tabs and leading spaces stay.
    const Case cases[] = {
        {"http://example.com/a\r\nb\nc\rd", "http://example.com/abcd"},
        {"  first line\n\tsecond line\n", "  first line\tsecond line"},
        {"http://example.com/日本\n", "http://example.com/日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Gtk::Clipboard::get()->set_text(c.clipboard);
        // Selects everything, so the paste replaces the text of the case before.
        gtk_editable_select_region(entry, 0, -1);
        g_signal_emit_by_name(entry, "paste-clipboard");
        // The clipboard answers through the window system.
        EXPECT_TRUE(PumpUntil([&] { return AddressBox().ShownText() == c.box; }, 10s))
            << AddressBox().ShownText();
        EXPECT_EQ(AddressBox().Text(), c.box);
        Pane().calls.clear();
        Key("Go").Click();
        EXPECT_EQ(Pane().calls, std::vector<std::string>{"Navigate:" + c.box});
    }

    // Pasted into the middle, the line joins the text around it.
    AddressBox().Type("http://example.com/");
    gtk_editable_set_position(entry, 7);
    Gtk::Clipboard::get()->set_text("www.\n");
    g_signal_emit_by_name(entry, "paste-clipboard");
    EXPECT_TRUE(PumpUntil([] { return AddressBox().Text() == "http://www.example.com/"; }, 10s))
        << AddressBox().Text();
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
