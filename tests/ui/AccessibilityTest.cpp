// The windows as a screen reader meets them: through the accessibility tree,
// by name and role, and driven by the actions it offers.

#include "core/GLibPtr.h"
#include "support/Press.h"
#include "support/UiTest.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <map>
#include <set>
#include <utility>

namespace {

using namespace std::chrono_literals;

// What one name and role lead to: the control met last and how many there were. The pointer stands
// for a single control only while count is 1, and it carries no reference of its own.
struct Found {
    AtkObject* object = nullptr;
    int count = 0;
};

// Every object below `root` whose role is a control's, by name and role; a
// control without a name is listed under "".
void CollectControls(AtkObject* root, std::map<std::pair<std::string, AtkRole>, Found>& controls)
{
    const int children = atk_object_get_n_accessible_children(root);
    for (int i = 0; i < children; ++i) {
        // ATK hands out a new reference here, or null. The unref at the end of the loop body gives
        // it back, after the recursion has finished with the child.
        AtkObject* child = atk_object_ref_accessible_child(root, i);
        if (!child) continue;
        const AtkRole role = atk_object_get_role(child);
        // Other roles, such as panels and labels, are not recorded but are still walked through,
        // because controls sit inside them.
        if (role == ATK_ROLE_PUSH_BUTTON || role == ATK_ROLE_TEXT || role == ATK_ROLE_SPIN_BUTTON) {
            const char* name = atk_object_get_name(child);
            // The first lookup creates an entry with count 0. A second control of the same name
            // and role lands in the same entry, replaces the object and raises the count to 2.
            Found& found = controls[{name ? name : "", role}];
            found.object = child;  // the window keeps it alive
            ++found.count;
        }
        CollectControls(child, controls);
        g_object_unref(child);
    }
}

// Returns a snapshot of the tree as it is at the call. The walk looks at children only, so the
// window's own accessible is never in the map.
std::map<std::pair<std::string, AtkRole>, Found> ControlsOf(forms::TForm& form)
{
    std::map<std::pair<std::string, AtkRole>, Found> controls;
    CollectControls(gtk_widget_get_accessible(GTK_WIDGET(form.Window().gobj())), controls);
    return controls;
}

// The end offset -1 asks for the text up to its end. ATK returns an allocated string, which
// GCharPtr frees once the result has been copied.
std::string Text(AtkObject* object)
{
    const core::GCharPtr text(atk_text_get_text(ATK_TEXT(object), 0, -1));
    return text.get();
}

// Starts from -1, which is no channel, so a value left unwritten cannot pass for channel 0.
double Value(AtkObject* object)
{
    double value = -1;
    atk_value_get_value_and_text(ATK_VALUE(object), &value, nullptr);
    return value;
}

// Starts the program on a written channel file and shows the main window before a test looks at
// its tree. The pane's calls are cleared last, so that Navigations() lists only what the test
// itself sets off.
class AccessibilityTest : public UiTest {
protected:
    void SetUp() override
    {
        WriteChannels();
        Start();
        MainForm().Show();
        Pane().calls.clear();
    }

    // The one control of this name and role in the main window.
    AtkObject* Control(const std::string& name, AtkRole role)
    {
        // Walks the whole tree again at each call. A control that is missing or doubled fails the
        // test, but ADD_FAILURE does not end it: the caller then gets null.
        const auto controls = ControlsOf(MainForm());
        const auto it = controls.find({name, role});
        if (it == controls.end() || it->second.count != 1) {
            ADD_FAILURE() << "no single control \"" << name << "\" (" << atk_role_get_name(role) << ")";
            return nullptr;
        }
        return it->second.object;
    }
};

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowHasItsName)
{
    // The sets are compared whole, so a control added to the window without an entry here fails
    // the test just as a lost one does. With the twenty keys below, 28 are expected.
    std::set<std::pair<std::string, AtkRole>> expected = {
        {"戻る", ATK_ROLE_PUSH_BUTTON}, {"進む", ATK_ROLE_PUSH_BUTTON},
        {"更新", ATK_ROLE_PUSH_BUTTON}, {"登録", ATK_ROLE_PUSH_BUTTON},
        {"Go", ATK_ROLE_PUSH_BUTTON},   {"アドレス", ATK_ROLE_TEXT},
        {"チャンネル", ATK_ROLE_TEXT},  {"チャンネル切替", ATK_ROLE_SPIN_BUTTON},
    };
    for (const char* key : {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
                            "00", "10", "20", "30", "40", "50", "60", "70", "80", "90"})
        expected.insert({key, ATK_ROLE_PUSH_BUTTON});

    std::set<std::pair<std::string, AtkRole>> named;
    for (const auto& [key, found] : ControlsOf(MainForm())) {
        EXPECT_FALSE(key.first.empty()) << "a control without a name: " << atk_role_get_name(key.second);
        // Equal names of one role have already been folded into one map entry, so the set
        // comparison cannot see a duplicate; only the count can.
        EXPECT_EQ(found.count, 1) << "two controls named " << key.first;
        named.insert(key);
    }
    EXPECT_EQ(named, expected);

    // The pane around the page is named too, so that a screen reader does
    // not meet an unnamed area around it.
    AtkObject* pane = gtk_widget_get_accessible(MainPane().Widget().gobj());
    EXPECT_STREQ(atk_object_get_name(pane), "ページ");
}

TEST_F(AccessibilityTest, KeypadKeysTellWhichDigitTheySet)
{
    // A one-digit key sets the units and a two-digit key the tens, which its first digit gives:
    // "30" sets the tens to 3. The cases take both ends and one digit between them from each
    // group.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "チャンネルの一の位を 0 にします"},  {"3", "チャンネルの一の位を 3 にします"},
        {"9", "チャンネルの一の位を 9 にします"},  {"00", "チャンネルの十の位を 0 にします"},
        {"30", "チャンネルの十の位を 3 にします"}, {"90", "チャンネルの十の位を 9 にします"},
    };
    for (const auto& [key, description] : cases) {
        AtkObject* button = Control(key, ATK_ROLE_PUSH_BUTTON);
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(atk_object_get_description(button), description) << key;
    }
}

TEST_F(AccessibilityTest, AScreenReaderZapsWithTheKeysAndTheChannelSpinButton)
{
    AtkObject* spin = Control("チャンネル切替", ATK_ROLE_SPIN_BUTTON);
    AtkObject* display = Control("チャンネル", ATK_ROLE_TEXT);
    AtkObject* address = Control("アドレス", ATK_ROLE_TEXT);
    ASSERT_TRUE(spin && display && address);
    // The spin button has to offer both interfaces: the value for reading and setting the channel,
    // the actions for stepping. They are checked before the casts below rely on them.
    ASSERT_TRUE(ATK_IS_VALUE(spin));
    ASSERT_TRUE(ATK_IS_ACTION(spin));

    // The range is a copy that belongs to the caller, hence the free after the two limits are
    // read.
    AtkRange* range = atk_value_get_range(ATK_VALUE(spin));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(atk_range_get_lower_limit(range), 0);
    EXPECT_EQ(atk_range_get_upper_limit(range), 99);
    atk_range_free(range);
    // The order matters as much as the names, since an action is called by its index: 0 steps up
    // and 1 steps down in the rest of the test.
    ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(spin)), 2);
    EXPECT_STREQ(atk_action_get_localized_name(ATK_ACTION(spin), 0), "チャンネルを上げる");
    EXPECT_STREQ(atk_action_get_localized_name(ATK_ACTION(spin), 1), "チャンネルを下げる");

    int valueNotices = 0;
    // The swapped connect passes &valueNotices as the first argument, so the callback needs only
    // that one. It writes to a local variable, which is why the handler is disconnected before the
    // test returns.
    const gulong handler = g_signal_connect_swapped(spin, "notify::accessible-value",
                                                    G_CALLBACK(+[](int* count) { ++*count; }), &valueNotices);

    // Key "4", then "30": channel 34, its address loaded.
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(Control("4", ATK_ROLE_PUSH_BUTTON)), 0));
    // The program starts on channel 00, so "4" gives 04 and "30" then changes only the tens. Both
    // stops are navigated to, and both appear in the list of navigations below.
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(Control("30", ATK_ROLE_PUSH_BUTTON)), 0));
    ASSERT_TRUE(PumpUntil([&] { return Text(display) == "34"; }, 5s)) << Text(display);
    EXPECT_EQ(Value(spin), 34);
    EXPECT_EQ(Text(address), "http://ch34.example/");

    // One step up and two down through the spin button's actions. The
    // boxes show a new text from the window's next frame on, as a screen
    // reader hears of it.
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(spin), 0));
    EXPECT_EQ(Value(spin), 35);
    EXPECT_TRUE(PumpUntil([&] { return Text(display) == "35"; }, 5s)) << Text(display);
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(spin), 1));
    // The second step down follows without running the main loop in between: 35 goes to 34 and
    // then 33, so a step counts from the current value and not from the text on show.
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(spin), 1));
    EXPECT_EQ(Value(spin), 33);
    EXPECT_TRUE(PumpUntil([&] { return Text(display) == "33"; }, 5s)) << Text(display);
    EXPECT_EQ(Text(address), "http://ch33.example/");
    // There is no third action; the call is refused and leaves the channel, the navigations and
    // the notices as they were.
    EXPECT_FALSE(atk_action_do_action(ATK_ACTION(spin), 2));

    // A step asks for its channel twice, as an arrow click does.
    EXPECT_EQ(Navigations(), (std::vector<std::string>{"http://ch4.example/", "http://ch34.example/",
                                                       "http://ch35.example/", "http://ch35.example/",
                                                       "http://ch34.example/", "http://ch34.example/",
                                                       "http://ch33.example/", "http://ch33.example/"}));
    // Two keys and three steps make five notices. The doubled navigation of a step does not double
    // its notice.
    EXPECT_EQ(valueNotices, 5);  // 04, 34, 35, 34, 33
    g_signal_handler_disconnect(spin, handler);
}

TEST_F(AccessibilityTest, AtTheEndsTheSpinButtonStaysAndTellsNothing)
{
    AtkObject* spin = Control("チャンネル切替", ATK_ROLE_SPIN_BUTTON);
    ASSERT_NE(spin, nullptr);
    int valueNotices = 0;
    const gulong handler = g_signal_connect_swapped(spin, "notify::accessible-value",
                                                    G_CALLBACK(+[](int* count) { ++*count; }), &valueNotices);
    atk_action_do_action(ATK_ACTION(spin), 1);  // below 00
    EXPECT_EQ(Value(spin), 0);
    // From 00 the "90" key gives 90 and "9" then gives 99, which makes the two notices expected
    // below. The steps against either end add none.
    Press("90");
    Press("9");                                 // channel 99
    atk_action_do_action(ATK_ACTION(spin), 0);  // past 99
    EXPECT_EQ(Value(spin), 99);
    EXPECT_EQ(ChannelDisplay().Text(), "99");
    EXPECT_EQ(valueNotices, 2);
    g_signal_handler_disconnect(spin, handler);
}

TEST_F(AccessibilityTest, SettingTheSpinButtonsValueTunesAsTheStepsDo)
{
    AtkObject* spin = Control("チャンネル切替", ATK_ROLE_SPIN_BUTTON);
    AtkObject* display = Control("チャンネル", ATK_ROLE_TEXT);
    ASSERT_TRUE(spin && display);
    int valueNotices = 0;
    const gulong handler = g_signal_connect_swapped(spin, "notify::accessible-value",
                                                    G_CALLBACK(+[](int* count) { ++*count; }), &valueNotices);

    // Up to 42 and down to 7, as the AT-SPI bridge sets a value.
    atk_value_set_value(ATK_VALUE(spin), 42);
    EXPECT_EQ(Value(spin), 42);
    EXPECT_TRUE(PumpUntil([&] { return Text(display) == "42"; }, 5s)) << Text(display);
    // 6.8 is rounded and not cut off: cutting would give 6. The display then shows the channel
    // with two digits, "07".
    atk_value_set_value(ATK_VALUE(spin), 6.8);  // the nearest channel
    EXPECT_EQ(Value(spin), 7);
    EXPECT_TRUE(PumpUntil([&] { return Text(display) == "07"; }, 5s)) << Text(display);
    EXPECT_EQ(AddressBox().Text(), "http://ch7.example/");

    // Outside 00 to 99, or the channel on show: nothing happens.
    for (const double outside : {-1.0, 99.5, 100.0, 1e9, 7.0}) atk_value_set_value(ATK_VALUE(spin), outside);
    // 99.5 is in the list because it lies above the last channel, although its whole part is one;
    // it must not be pulled back to 99. The 7.0 is in range but already tuned, so it must not
    // navigate again.
    EXPECT_EQ(Value(spin), 7);

    // Each tuning asks for its channel as a step does.
    EXPECT_EQ(Navigations(), (std::vector<std::string>{"http://ch42.example/", "http://ch42.example/",
                                                       "http://ch7.example/", "http://ch7.example/"}));
    // One notice for 42 and one for 7; the five values that change nothing send none.
    EXPECT_EQ(valueNotices, 2);
    g_signal_handler_disconnect(spin, handler);
}

TEST_F(AccessibilityTest, AScreenReaderRegistersThroughTheDialogsNamedEntry)
{
    // The dialog's tree is read before the dialog has been shown, and the objects found here are
    // used later while it runs.
    const auto controls = ControlsOf(*Regist);
    std::set<std::pair<std::string, AtkRole>> named;
    for (const auto& [key, found] : controls) named.insert(key);
    EXPECT_EQ(named, (std::set<std::pair<std::string, AtkRole>>{{"登録するチャンネル", ATK_ROLE_TEXT},
                                                                {"ｷｬﾝｾﾙ", ATK_ROLE_PUSH_BUTTON},
                                                                {"OK", ATK_ROLE_PUSH_BUTTON}}));
    AtkObject* entry = controls.at({"登録するチャンネル", ATK_ROLE_TEXT}).object;
    AtkObject* ok = controls.at({"OK", ATK_ROLE_PUSH_BUTTON}).object;
    ASSERT_TRUE(ATK_IS_EDITABLE_TEXT(entry));

    Pane().location = u"http://shown.example/page";
    bool ran = false;
    AtkRole role = ATK_ROLE_INVALID;
    // Queued before the click, because the click does not return until the dialog closes. The
    // dialog's own main loop runs this callback, which fills in the entry and presses OK; with
    // nothing to press OK, the test would hang in the click.
    Glib::signal_idle().connect_once([&] {
        ran = true;
        role = atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(Regist->Window().gobj())));
        atk_editable_text_set_text_contents(ATK_EDITABLE_TEXT(entry), "57");
        atk_action_do_action(ATK_ACTION(ok), 0);
    });
    Key("登録").Click();  // 登録: the dialog runs until OK
    // Shows that the callback ran inside the click; otherwise the checks below would say nothing
    // about the dialog.
    ASSERT_TRUE(ran);
    // On show, a dialog to a screen reader.
    EXPECT_EQ(role, ATK_ROLE_DIALOG) << atk_role_get_name(role);
    EXPECT_FALSE(Regist->Visible());
    // The number typed is the index in the channel list, and the page's location is what gets
    // stored there. The display moves to the same channel.
    EXPECT_EQ(ChannelList().Items.Get(57), "http://shown.example/page");
    EXPECT_EQ(ChannelDisplay().Text(), "57");
}

}  // namespace
