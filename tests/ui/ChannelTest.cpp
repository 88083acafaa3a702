/*
 * Drives the keypad, the channel arrows and the address box, and checks that the channel position,
 * the two-digit display, the box and the pane's recorded requests agree. Each test sets a starting
 * channel, forgets the requests that took, then presses keys or steps an arrow and compares what
 * was asked for since. A one-digit key replaces the units of the current channel and a two-digit
 * key its tens, which is why any channel can be reached in two presses.
 */
#include "app/WebBrowser.h"
#include "core/CodePage.h"
#include "core/Keypad.h"
#include "support/Press.h"
#include "support/UiTest.h"

namespace {

std::string Entry(int channel) { return UiTest::ChannelAddress(channel); }

class ChannelTest : public UiTest {
protected:
    void SetUp() override
    {
        // Written before Start, which brings the list in. Channel 6 gets an empty entry and
        // channel 8 a single space, two cases the arrows treat differently.
        WriteChannels({{6, ""}, {8, " "}});
        Start();
        // Drops the requests the start made. The separate tuned list keeps the start's address,
        // which ChannelsAreTunedAndGoIsNot checks.
        Pane().calls.clear();
    }

    // Goes to the channel by keypad and forgets the calls that made.
    void TuneTo(int channel)
    {
        // Tens first, then units: 47 is "40" and "7", 5 is "00" and "5". The stop on the way may
        // navigate too, hence the clearing below.
        Press(channel < 10 ? "00" : std::to_string(channel / 10 * 10));
        Press(std::to_string(channel % 10));
        ASSERT_EQ(Form1->UpDown1.Position(), channel);
        Pane().calls.clear();
    }

    void ExpectOnChannel(int channel, const std::string& display)
    {
        EXPECT_EQ(Form1->UpDown1.Position(), channel);
        EXPECT_EQ(Form1->Edit2.Text(), display);
        EXPECT_EQ(Form1->Edit2.ShownText(), display);
    }
};

TEST_F(ChannelTest, EachKeyFrom47SelectsItsChannelWithOneNavigationOrNone)
{
    struct Case {
        std::string key;
        int channel;
    };
    // From 47, "4" gives 44 but "40" keeps 47, as "7" does; those two must send no request.
    const Case cases[] = {
        {"1", 41},  {"2", 42},  {"3", 43},  {"4", 44},  {"5", 45},  {"6", 46},  {"7", 47},
        {"8", 48},  {"9", 49},  {"0", 40},  {"00", 7},  {"10", 17}, {"20", 27}, {"30", 37},
        {"40", 47}, {"50", 57}, {"60", 67}, {"70", 77}, {"80", 87}, {"90", 97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TuneTo(47);
        Press(c.key);
        ExpectOnChannel(c.channel, core::ChannelDisplayText(c.channel));
        EXPECT_EQ(Form1->Edit1.Text(), Entry(c.channel));
        const std::vector<std::string> expected =
            c.channel == 47 ? std::vector<std::string>{} : std::vector<std::string>{Entry(c.channel)};
        EXPECT_EQ(Navigations(), expected);
    }
}

// A channel's address is tuned, however it comes (the start, a key, an
// arrow's two requests); what "Go" sends is the viewer's own request.
TEST_F(ChannelTest, ChannelsAreTunedAndGoIsNot)
{
    EXPECT_EQ(Pane().tuned, std::vector<std::u16string>{core::Utf8ToWide(StartAddress())});
    Pane().tuned.clear();
    Press("3");
    Form1->UpDown1.Step(forms::TUDBtnType::btNext);
    Press("Go");
    // Key 3 tunes once and the step to 4 twice. "Go" adds the fourth navigation below but no
    // fourth tuning.
    const std::vector<std::u16string> tuned{core::Utf8ToWide(Entry(3)), core::Utf8ToWide(Entry(4)),
                                            core::Utf8ToWide(Entry(4))};
    EXPECT_EQ(Pane().tuned, tuned);
    EXPECT_EQ(Navigations(), (std::vector<std::string>{Entry(3), Entry(4), Entry(4), Entry(4)}));
}

TEST_F(ChannelTest, KeyThatKeepsTheChannelPutsItsEntryBackIntoTheBox)
{
    TuneTo(47);
    Form1->Edit1.Type("somewhere else");
    Press("7");
    EXPECT_EQ(Form1->Edit1.Text(), Entry(47));
    EXPECT_TRUE(Pane().calls.empty());
}

TEST_F(ChannelTest, RightAfterStartZeroKeysOnlyFillTheBoxAndOneNavigates)
{
    EXPECT_EQ(Form1->Edit1.Text(), DefaultURL);
    Press("0");
    ExpectOnChannel(0, "00");
    EXPECT_EQ(Form1->Edit1.Text(), Entry(0));
    Press("00");
    // The channel was already 0, so neither key changes it: the box is filled, but no request goes
    // out.
    EXPECT_TRUE(Pane().calls.empty());
    Press("1");
    ExpectOnChannel(1, "01");
    EXPECT_EQ(Navigations(), std::vector<std::string>{Entry(1)});
}

TEST_F(ChannelTest, KeypadAtTheEdges)
{
    TuneTo(9);
    Press("90");
    ExpectOnChannel(99, "99");
    Press("0");
    ExpectOnChannel(90, "90");
    TuneTo(99);
    Press("00");
    ExpectOnChannel(9, "09");
    // The digit replaces the 5 and is not joined to it: the result is 1, not 51.
    TuneTo(5);
    Press("1");
    ExpectOnChannel(1, "01");
}

TEST_F(ChannelTest, ArrowStepAsksTwiceForNonEmptyEntriesAndOnceForEmptyOnes)
{
    struct Case {
        int from;
        forms::TUDBtnType arrow;
        int to;
        std::vector<std::string> navigations;
    };
    // An empty entry is asked for once, as "<null>"; a single space counts as text and is asked
    // for twice.
    const Case cases[] = {
        {5, forms::TUDBtnType::btNext, 6, {"<null>"}},  // channel 06 is empty
        {7, forms::TUDBtnType::btNext, 8, {" ", " "}},  // the filler is not empty
        {5, forms::TUDBtnType::btPrev, 4, {Entry(4), Entry(4)}},
        {98, forms::TUDBtnType::btNext, 99, {Entry(99), Entry(99)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        TuneTo(c.from);
        Form1->UpDown1.Step(c.arrow);
        ExpectOnChannel(c.to, core::ChannelDisplayText(c.to));
        EXPECT_EQ(Form1->Edit1.Text(), Form1->ListBox1.Items.Get(c.to));
        EXPECT_EQ(Navigations(), c.navigations);
    }
}

TEST_F(ChannelTest, ArrowsStopAtTheEndsWithoutAnything)
{
    Form1->UpDown1.Step(forms::TUDBtnType::btPrev);
    ExpectOnChannel(0, "00");
    // The box still holds the start text, so a step refused at the limit does not even fill in
    // channel 0's entry.
    EXPECT_EQ(Form1->Edit1.Text(), DefaultURL);
    TuneTo(99);
    Form1->UpDown1.Step(forms::TUDBtnType::btNext);
    ExpectOnChannel(99, "99");
    EXPECT_TRUE(Pane().calls.empty());
}

TEST_F(ChannelTest, EmptyEntryStillChangesTheDisplayAndAsksForTheEmptyAddress)
{
    TuneTo(5);
    Press("6");
    ExpectOnChannel(6, "06");
    EXPECT_EQ(Form1->Edit1.Text(), "");
    EXPECT_EQ(Navigations(), std::vector<std::string>{"<null>"});
}

}  // namespace
