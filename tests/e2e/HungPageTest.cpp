// A page that never lets go (a script that spins, alert after alert) never
// traps the channels, "Go", back or reload.

#include "support/EngineWindowTest.h"
#include "support/Press.h"
#include "support/SpeedBound.h"
#include "support/WebProcess.h"

#include "core/CodePage.h"
#include "core/ScopeExit.h"

#include <cstring>
#include <filesystem>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A page says it is about to spin: a request the server sees before the
// script takes the web process for good.
const std::string kSpinning = "const x = new XMLHttpRequest(); x.open('GET', '/spinning', false); x.send();";

class HungPageTest : public EngineWindowTest {
protected:
    int dialogs = 0;  // script dialogs the engine went on to show

    static gboolean CountDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self)
    {
        ++static_cast<HungPageTest*>(self)->dialogs;
        return FALSE;
    }

    // The pages, with channel 00 a plain one and 01-04 those that hold on.
    void StartWithChannels()
    {
        server.Page("/fine", "<title>fine</title><p>a fine page</p>");
        server.Page("/spin", "<title>page</title><script>setTimeout(() => { " + kSpinning +
                                 "\n"
                                 " while (true) {} }, 50);</script>");
        server.Page("/spin-loading", "<p>half a page</p><script>" + kSpinning +
                                         "\n"
                                         " while (true) {}</script><p>never</p>");
        server.Page("/alerts",
                    "<title>page</title><script>setTimeout(() => { while (true) alert('again'); }, 50);"
                    "</script>");
        server.Page("/alerts-loading", "<p>half a page</p><script>for (;;) alert('again');</script>");
        std::string file = "5\r\n";
        for (const char* path : {"/fine", "/spin", "/spin-loading", "/alerts", "/alerts-loading"})
            file += server.Url(path) + "\r\n";
        WriteBytes("urls.txt", file);
        Start();
        MainForm().Show();
        g_signal_connect(View(), "script-dialog", G_CALLBACK(CountDialog), this);
        ASSERT_TRUE(Loaded(StartAddress()));
    }

    // Waits for a page to start spinning (once more).
    bool Spinning(int& seen)
    {
        const int before = seen;
        const bool spinning = PumpUntil([&] { return server.Requests("/spinning") > before; }, 20s);
        seen = server.Requests("/spinning");
        return spinning;
    }

    bool Title(const char* title)
    {
        return PumpUntil(
            [&] {
                const gchar* now = webkit_web_view_get_title(View());
                return now && std::strcmp(now, title) == 0;
            },
            20s);
    }

    // Whether the engine still shows a script dialog over the page.
    bool DialogOnShow() const
    {
        bool shown = false;
        gtk_container_forall(
            GTK_CONTAINER(View()),
            [](GtkWidget* child, gpointer found) {
                if (std::strstr(G_OBJECT_TYPE_NAME(child), "Dialog") && gtk_widget_get_visible(child))
                    *static_cast<bool*>(found) = true;
            },
            &shown);
        return shown;
    }
};

TEST_F(HungPageTest, AChannelPressLeavesAPageThatHoldsOn)
{
    StartWithChannels();
    struct Case {
        forms::TButton* key;
        std::string path;
        bool alerts;
    };
    const Case cases[] = {{&Key("1"), "/spin", false},
                          {&Key("2"), "/spin-loading", false},
                          {&Key("3"), "/alerts", true},
                          {&Key("4"), "/alerts-loading", true}};
    int spins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int before = dialogs;
        c.key->Click();
        ASSERT_TRUE(PumpUntil([&] { return server.Requests(c.path) > 0; }, 20s));
        if (c.alerts)
            ASSERT_TRUE(PumpUntil([&] { return dialogs > before; }, 20s));
        else
            ASSERT_TRUE(Spinning(spins));

        const int fine = server.Requests("/fine");
        Press("0");  // channel 00
        EXPECT_EQ(ChannelDisplay().Text(), "00");
        ASSERT_TRUE(Loaded(server.Url("/fine")));
        EXPECT_EQ(server.Requests("/fine"), fine + 1);
        EXPECT_EQ(AddressBox().Text(), server.Url("/fine"));
        ASSERT_TRUE(Title("fine"));
        EXPECT_FALSE(DialogOnShow());
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(HungPageTest, BackReloadAndGoGetThroughToo)
{
    StartWithChannels();
    int spins = 0;
    AddressBox().SetText(server.Url("/fine"));
    Key("Go").Click();  // Go
    ASSERT_TRUE(Loaded(server.Url("/fine")));

    AddressBox().SetText(server.Url("/spin"));
    Key("Go").Click();
    ASSERT_TRUE(Spinning(spins));
    Key("戻る").Click();  // back
    ASSERT_TRUE(Loaded(server.Url("/fine")));
    ASSERT_TRUE(Title("fine"));
    EXPECT_EQ(AddressBox().Text(), server.Url("/fine"));

    Key("進む").Click();  // forward, to the spinning page again
    ASSERT_TRUE(Spinning(spins));
    EXPECT_EQ(webkit_web_view_get_uri(View()), server.Url("/spin"));
    Key("更新").Click();  // reload: asked of the server once more
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/spin") >= 2; }, 20s));
    ASSERT_TRUE(Spinning(spins));

    AddressBox().SetText(server.Url("/fine"));
    Key("Go").Click();
    ASSERT_TRUE(Loaded(server.Url("/fine")));
    ASSERT_TRUE(Title("fine"));
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace

namespace {

class HungPageEscapeTest : public HungPageTest {
protected:
    int ended = 0;                      // web processes ended, for whatever reason
    std::vector<std::string> messages;  // of the script dialogs the engine showed

    static void CountEnd(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self)
    {
        ++static_cast<HungPageEscapeTest*>(self)->ended;
    }

    static gboolean NoteDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self)
    {
        static_cast<HungPageEscapeTest*>(self)->messages.push_back(webkit_script_dialog_get_message(dialog));
        return FALSE;
    }

    void Watch()
    {
        g_signal_connect(View(), "web-process-terminated", G_CALLBACK(CountEnd), this);
        g_signal_connect(View(), "script-dialog", G_CALLBACK(NoteDialog), this);
    }
};

TEST_F(HungPageEscapeTest, ASpinningPageIsLeftWithinASecond)
{
    StartWithChannels();
    Watch();
    int spins = 0;
    for (forms::TButton* key : {&Key("1"), &Key("2")}) {  // channels 01 and 02
        const int fine = server.Requests("/fine");
        key->Click();
        ASSERT_TRUE(Spinning(spins));
        const int before = ended;
        const auto pressed = std::chrono::steady_clock::now();
        Press("0");  // channel 00
        // The spinning process is left behind without waiting for the
        // engine's own verdict on it; the page then comes from a fresh one.
        ASSERT_TRUE(PumpUntil([&] { return ended > before; }, 20s));
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, SpeedBound(1s));
        ASSERT_TRUE(PumpUntil([&] { return server.Requests("/fine") > fine; }, 20s));
        ASSERT_TRUE(Loaded(server.Url("/fine")));
        ASSERT_TRUE(Title("fine"));
    }
}

TEST_F(HungPageEscapeTest, AnAlertAfterANavigationThatLoadsNothingIsThePagesOwn)
{
    server.Page("/moves",
                "<title>moves</title><script>onhashchange = () => alert('moved to ' + location.hash);"
                "</script>");
    StartWithChannels();
    Watch();
    AddressBox().SetText(server.Url("/moves"));
    Key("Go").Click();  // Go
    ASSERT_TRUE(Loaded(server.Url("/moves")));
    ended = 0;

    struct Case {
        const char* name;
        std::string typed;  // "" for the back key
        const char* alert;
    };
    const Case cases[] = {{"a typed fragment", server.Url("/moves#typed"), "moved to #typed"},
                          {"a step back within the page", "", "moved to "},
                          {"a javascript: address", "javascript:alert('js')", "js"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        if (c.typed.empty()) {
            Key("戻る").Click();  // back
        } else {
            AddressBox().SetText(c.typed);
            Key("Go").Click();  // Go
        }
        ASSERT_TRUE(PumpUntil([&] { return !messages.empty(); }, 20s));
        EXPECT_EQ(messages.front(), c.alert);
        EXPECT_TRUE(DialogOnShow());
        // Nothing left that the guard could still replay in a fresh process.
        EXPECT_FALSE(Probe().NavigationPending());
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(server.Requests("/moves"), 1);
}

// The window closes while its page holds on and the guard's question to the
// web process is still on its way; the page lets go a moment later, when
// the guard has gone. Whatever comes of the question then finds nobody, and
// a pane made afterwards in the same engine works as ever.
TEST(HungPageEndTest, APaneThatGoesWhileItsPageHoldsOnLeavesNothingBehind)
{
    LocalServer server;
    server.Page("/spin", "<title>page</title><script>setTimeout(() => { " + kSpinning +
                             "\n const end = Date.now() + 1000; while (Date.now() < end) {}"
                             " const y = new XMLHttpRequest(); y.open('GET', '/let-go', false); y.send();"
                             " }, 50);</script>");
    server.Page("/let-go", "");
    server.Page("/fine", "<title>fine</title><p>a fine page</p>");
    const auto engine = std::make_shared<browser::EngineContext>(EngineSettingsFromEnvironment());
    forms::TForm form{nullptr, {"Pane", {0, 0, 800, 600}}};
    auto pane =
        std::make_unique<browser::WebKitPane>(form.Client(), forms::TBounds{0, 0, 800, 600}, 0, engine);
    form.Show();
    pane->Navigate(core::Utf8ToWide(server.Url("/spin")));
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/spinning") > 0; }, 20s, "the page spinning"));
    pane->Navigate(core::Utf8ToWide(server.Url("/fine")));  // asks the spinning process
    ASSERT_TRUE(browser::WebKitPaneProbe(*pane).NavigationPending());
    pane.reset();
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/let-go") > 0; }, 20s, "the page letting go"));
    ASSERT_TRUE(PumpUntilIdle());

    int completions = 0;
    auto next =
        std::make_unique<browser::WebKitPane>(form.Client(), forms::TBounds{0, 0, 800, 600}, 0, engine);
    next->OnDownloadComplete = [&](forms::TObject*) { ++completions; };
    next->Navigate(core::Utf8ToWide(server.Url("/fine")));
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 20s, "the next pane's page"));
    EXPECT_EQ(core::WideToUtf8(next->LocationURL()), server.Url("/fine"));
    EXPECT_EQ(server.Requests("/fine"), 1);  // the first pane's request went with it
}

// The engine's network process stopped (as a debugger or a hung thread
// holds it) holds every load: the next press replaces it, whether its page
// is on the same site (its load starts and waits for the response) or on
// another (its new web process waits for a connection).
TEST_F(HungPageTest, AStoppedNetworkProcessIsReplacedForTheNextPress)
{
    ShowPage("<title>page</title>");  // channel 01 is /next
    server.Page("/other", "<title>other</title>");
    const std::string port = server.Url("/").substr(std::string("http://127.0.0.1:").size());
    const std::string other = "http://localhost:" + port.substr(0, port.size() - 1) + "/other";
    ChannelList().Items.Put(2, other);
    for (const auto& [key, address] : {std::pair{"1", server.Url("/next")}, std::pair{"2", other}}) {
        SCOPED_TRACE(address);
        const pid_t network = NetworkProcessId();
        ASSERT_GT(network, 0);
        // Held by its process handle, so that whatever happens it is
        // killed at the end, and never a process that took its number.
        const int handle = static_cast<int>(syscall(SYS_pidfd_open, network, 0));
        ASSERT_GE(handle, 0);
        const core::ScopeExit killed([handle] {
            syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
            close(handle);
        });
        ASSERT_EQ(syscall(SYS_pidfd_send_signal, handle, SIGSTOP, nullptr, 0), 0);
        const auto pressed = std::chrono::steady_clock::now();
        Press(key);
        ASSERT_TRUE(Loaded(address));
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, SpeedBound(1s));
        EXPECT_EQ(ChannelDisplay().Text(), std::string("0") + key);
        ASSERT_TRUE(Title(address == other ? "other" : "next"));
        // Killed, and reaped: nothing of it is left.
        const std::filesystem::path stopped = "/proc/" + std::to_string(network);
        EXPECT_TRUE(
            PumpUntil([&] { return !std::filesystem::exists(stopped); }, 20s, "the stopped process gone"));
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
