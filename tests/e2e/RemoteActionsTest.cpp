// The remote's actions on the windows (with the fake pane, which records
// every request): korvane --remote, run as a person runs it, reaches the
// windows of this process through a session bus of the test's own, and takes
// the steps of the window's own controls.

#include "support/ProgramDriver.h"
#include "support/SessionBus.h"
#include "support/UiTest.h"

#include "app/Remote.h"
#include "app/WebBrowser.h"
#include "core/Keypad.h"
#include "core/ProgramId.h"
#include "core/Remote.h"

#include <gio/gio.h>
#include <glibmm/main.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class RemoteActionsTest : public UiTest {
protected:
    SessionBus bus;
    GDBusConnection* connection = nullptr;

    void SetUp() override
    {
        ASSERT_FALSE(bus.Address().empty());
        // The process's connection to the session bus (the one GApplication
        // uses) would end the process when the test's bus goes away.
        connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(connection, nullptr);
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        Start();
        for (int n = 0; n < 100; ++n) Form1->ListBox1.Items.Put(n, "http://ch" + std::to_string(n) + "/");
        Form1->Show();
        ASSERT_TRUE(forms::Application->Register(WorkingFolderProgramId(), RemoteActions()));
    }

    void TearDown() override
    {
        forms::Application->Unregister();
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
    }

    // Runs `korvane --remote word` here, answering its request meanwhile;
    // gives the exit status.
    int Remote(const std::string& word)
    {
        const ProgramDriver::Run run =
            ProgramDriver::RunToEnd(ProgramPlace::TestDisplay(), {.arguments = {"--remote", word}});
        std::cerr << run.err;  // what it said, beside the test's own output
        return run.status;
    }

    // Shows channel `channel` as the register command would, then forgets
    // what the pane was asked so far.
    void OnAir(int channel)
    {
        Form1->UpDown1.SetPosition(channel);
        Form1->Edit2.SetText(core::ChannelDisplayText(channel));
        Pane().calls.clear();
    }

    struct Seen {
        std::string display, address;
        int position;
        std::vector<std::string> navigations;
        bool operator==(const Seen&) const = default;
    };
    Seen Look()
    {
        return {Form1->Edit2.Text(), Form1->Edit1.Text(), Form1->UpDown1.Position(), Navigations()};
    }
};

TEST_F(RemoteActionsTest, EachRequestTakesTheStepsOfTheWindowsOwnControl)
{
    // Channel 07 is empty, so its arrow step asks the pane once.
    Form1->ListBox1.Items.Put(7, "");
    struct Case {
        int from;
        const char* word;
        std::function<void()> control;  // what the window's own control does
        std::vector<std::string> navigations;
    };
    const auto up = [] { Form1->UpDown1.Step(forms::TUDBtnType::btNext); };
    const auto down = [] { Form1->UpDown1.Step(forms::TUDBtnType::btPrev); };
    const auto registerShows = [](int channel) {
        // The register command's steps that show the registered channel.
        return [channel] {
            Form1->UpDown1.SetPosition(channel);
            Form1->Edit2.SetText(core::ChannelDisplayText(channel));
        };
    };
    const std::vector<Case> cases = {
        {5, "up", up, {"http://ch6/", "http://ch6/"}},
        {8, "down", down, {"<null>"}},
        {6, "up", up, {"<null>"}},
        {99, "up", up, {}},
        {0, "down", down, {}},
        {5, "42", registerShows(42), {"http://ch42/"}},
        {42, "42", registerShows(42), {}},
        {42, "07", registerShows(7), {"<null>"}},
        {3, "0", registerShows(0), {"http://ch0/"}},
        {0, "99", registerShows(99), {"http://ch99/"}},
    };
    for (const Case& c : cases) {
        OnAir(c.from);
        ASSERT_EQ(Remote(c.word), 0) << c.word;
        const Seen remote = Look();
        OnAir(c.from);
        c.control();
        EXPECT_EQ(remote, Look()) << "from " << c.from << ": " << c.word;
        EXPECT_EQ(remote.navigations, c.navigations) << "from " << c.from << ": " << c.word;
        // The display and the address box agree with the channel on air.
        EXPECT_EQ(remote.display, core::ChannelDisplayText(remote.position));
        EXPECT_EQ(remote.address, Form1->ListBox1.Items.Get(remote.position));
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(RemoteActionsTest, ATuneToTheChannelOnAirLeavesATypedAddressAsTheRegisterCommandDoes)
{
    OnAir(47);
    Form1->Edit1.Type("typed.example");
    ASSERT_EQ(Remote("47"), 0);
    EXPECT_EQ(Form1->Edit1.Text(), "typed.example");
    EXPECT_TRUE(Navigations().empty());
}

TEST_F(RemoteActionsTest, WhileTheRegisterDialogWaitsTheRemoteIsIgnored)
{
    OnAir(5);
    int status = -1;
    Glib::signal_idle().connect_once([&] {
        status = Remote("42");
        Remote("up");
        Regist->Button1.Click();  // cancel
    });
    Form1->Button4.Click();  // "登録": the dialog, modal
    EXPECT_EQ(status, 0);    // taken, and ignored
    EXPECT_EQ(Form1->Edit2.Text(), "05");
    EXPECT_EQ(Form1->UpDown1.Position(), 5);
    EXPECT_TRUE(Navigations().empty());

    ASSERT_EQ(Remote("42"), 0);  // the window takes input again
    EXPECT_EQ(Form1->Edit2.Text(), "42");
    EXPECT_EQ(Navigations(), std::vector<std::string>{"http://ch42/"});
}

// Requests that come faster than the window carries them out wait merged:
// ups and downs are counted and move the arrows as far, loading only the
// channel they end on; a tune replaces everything waiting before it.
TEST_F(RemoteActionsTest, RequestsThatComeFasterThanTheWindowAreMerged)
{
    const std::string id = WorkingFolderProgramId();
    const std::string path = core::ObjectPathForId(id);
    struct Case {
        int from;
        std::vector<std::pair<const char*, int>> sent;  // action, number (-1: none)
        int on;                                         // the channel on air after them
        std::vector<std::string> navigations;
    };
    const std::vector<Case> cases = {
        {5,
         {{core::kChannelUpAction, -1}, {core::kChannelUpAction, -1}, {core::kChannelUpAction, -1}},
         8,
         {"http://ch8/", "http://ch8/"}},
        {97,
         {{core::kChannelUpAction, -1}, {core::kChannelUpAction, -1}, {core::kChannelUpAction, -1}},
         99,
         {"http://ch99/", "http://ch99/"}},
        {5,
         {{core::kChannelUpAction, -1}, {core::kTuneAction, 42}, {core::kTuneAction, 30}},
         30,
         {"http://ch30/"}},
        {5,
         {{core::kTuneAction, 42}, {core::kChannelDownAction, -1}, {core::kChannelDownAction, -1}},
         40,
         {"http://ch42/", "http://ch40/", "http://ch40/"}},
    };
    for (const Case& c : cases) {
        OnAir(c.from);
        // All sent at once, while the window's loop does not turn.
        int answered = 0;
        for (const auto& [action, number] : c.sent) {
            GVariant* parameters = number < 0
                                       ? g_variant_new_parsed("(%s, @av [], @a{sv} {})", action)
                                       : g_variant_new_parsed("(%s, [<%i>], @a{sv} {})", action, number);
            g_dbus_connection_call(
                connection, id.c_str(), path.c_str(), "org.gtk.Actions", "Activate", parameters, nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                [](GObject* bus, GAsyncResult* result, gpointer count) {
                    if (GVariant* reply =
                            g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr)) {
                        g_variant_unref(reply);
                        ++*static_cast<int*>(count);
                    }
                },
                &answered);
        }
        // The bus hands a sender's calls on in order, and the connection's
        // thread answers a ping itself: once it has, the calls sent before
        // have been taken in.
        GVariant* pong = g_dbus_connection_call_sync(
            connection, g_dbus_connection_get_unique_name(connection), "/", "org.freedesktop.DBus.Peer",
            "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        ASSERT_NE(pong, nullptr);
        g_variant_unref(pong);
        ASSERT_TRUE(
            PumpUntil([&] { return answered == static_cast<int>(c.sent.size()); }, 20s, "the answers"));
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(Form1->UpDown1.Position(), c.on) << "from " << c.from;
        EXPECT_EQ(Form1->Edit2.Text(), core::ChannelDisplayText(c.on));
        EXPECT_EQ(Navigations(), c.navigations) << "from " << c.from;
    }
}

}  // namespace
