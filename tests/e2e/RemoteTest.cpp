// The remote and the one program a folder: korvane --remote against the real
// program, on a session bus of the test's own, counted at a local server.

#include "support/LocalServer.h"
#include "support/ManagedDisplay.h"
#include "support/ProgramDriver.h"
#include "support/Pump.h"
#include "support/SessionBus.h"
#include "support/SpeedBound.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include "app/Remote.h"
#include "core/ProgramId.h"
#include "core/Remote.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The words in Latin letters of the program's output that are neither its
// options, its own names and files, nor what was typed: a toolkit's English
// ("Usage", "Unknown option") would be among them.
// The runs of ASCII letters in `text`.
std::vector<std::string> LatinWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (g_ascii_isalpha(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::set<std::string> ForeignWords(const std::string& text, const std::vector<std::string>& typed)
{
    std::set<std::string> known = {"h",  "help",    "version", "remote", "up",  "down",
                                   "NN", "korvane", "Korvane", "urls",   "txt", "ini"};
    for (const std::string& argument : typed)
        for (const std::string& word : LatinWords(argument)) known.insert(word);
    std::set<std::string> foreign;
    for (const std::string& word : LatinWords(text))
        if (!known.count(word)) foreign.insert(word);
    return foreign;
}

// How a process is started: its folder, where it runs (the test's display
// unless said), changes to its environment.
struct Launch {
    Launch(fs::path folder_, ProgramPlace place_ = ProgramPlace::TestDisplay(),
           ProgramEnvironment environment_ = {})
        : folder(std::move(folder_)), place(std::move(place_)), environment(std::move(environment_))
    {
    }
    fs::path folder;
    ProgramPlace place;
    ProgramEnvironment environment;
};

using Result = ProgramDriver::Run;

// Runs the program with `arguments` to its end.
Result RunProgram(const Launch& launch, const std::vector<std::string>& arguments)
{
    return ProgramDriver::RunToEnd(
        launch.place, {.arguments = arguments, .environment = launch.environment, .folder = launch.folder});
}

// A channel file whose channel n holds `prefix` and n as its page (/a7).
void WriteChannels(const fs::path& folder, LocalServer& server, const std::string& prefix)
{
    std::string file = "100\r\n";
    for (int n = 0; n < 100; ++n) {
        const std::string path = "/" + prefix + std::to_string(n);
        server.Page(path, "<p>" + path + "</p>");
        file += server.Url(path) + "\r\n";
    }
    WriteBytes(folder / "urls.txt", file);
}

class RemoteTest : public ::testing::Test {
protected:
    SessionBus bus;
    TempDir dir;
    LocalServer server;
    XWindows screen{std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""};
    std::vector<std::unique_ptr<ProgramDriver>> programs;

    void SetUp() override { ASSERT_FALSE(bus.Address().empty()); }

    // Starts the program and waits for its window: by then it holds its
    // name on the bus. Its output goes to files named after `name`.
    static std::unique_ptr<ProgramDriver> Started(const Launch& launch, const std::string& name)
    {
        auto program =
            std::make_unique<ProgramDriver>(launch.place, ProgramLaunch{.environment = launch.environment,
                                                                        .folder = launch.folder,
                                                                        .errorFile = name + ".err",
                                                                        .outputFile = name + ".out"});
        EXPECT_NE(program->FirstWindow(), 0u);
        return program;
    }
    // Started, and killed at the test's end if it still runs.
    ProgramDriver& StartProgram(const Launch& launch)
    {
        return *programs.emplace_back(Started(launch, "program" + std::to_string(programs.size())));
    }

    // Sends `word` with --remote from `folder`; it must be delivered.
    void Remote(const fs::path& folder, const std::string& word)
    {
        const Result sent = RunProgram({folder}, {"--remote", word});
        EXPECT_EQ(sent.status, 0) << word << ": " << sent.err;
    }

    // Waits until `path` has been asked for `count` times.
    bool Requested(const std::string& path, int count)
    {
        return PumpUntil([&] { return server.Requests(path) >= count; }, 30s) &&
               server.Requests(path) == count;
    }

    // Closes the program as the session does, and gives its exit status.
    int Close(ProgramDriver& program)
    {
        program.Signal(SIGTERM);
        return program.ExitStatus();
    }
};

TEST_F(RemoteTest, UpDownAndAChannelZapAsTheArrowsAndTheRegisterCommandDo)
{
    ASSERT_TRUE(screen.Connected());
    WriteChannels(dir.path(), server, "c");
    ProgramDriver& program = StartProgram(dir.path());

    // A tune loads the channel once, as the register command's display
    // write does; tuning to the channel on air loads nothing. Each step is
    // seen through the next one's request (a later event), so that a request
    // that should not come would have come by then.
    Remote(dir.path(), "42");
    EXPECT_TRUE(Requested("/c42", 1));
    Remote(dir.path(), "42");
    Remote(dir.path(), "7");
    EXPECT_TRUE(Requested("/c7", 1));
    EXPECT_EQ(server.Requests("/c42"), 1);

    // The arrows ask for the channel twice, the second time right after the
    // first, so the engine may drop the first before it leaves.
    Remote(dir.path(), "up");
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/c8") >= 1; }, 30s));
    Remote(dir.path(), "down");
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/c7") >= 2; }, 30s));
    Remote(dir.path(), "07");  // the channel on air: nothing
    Remote(dir.path(), "99");
    EXPECT_TRUE(Requested("/c99", 1));
    const int up = server.Requests("/c8");
    EXPECT_GE(up, 1);
    EXPECT_LE(up, 2);
    EXPECT_GE(server.Requests("/c7"), 2);
    EXPECT_LE(server.Requests("/c7"), 3);

    // The arrows stop at 99 and at 00.
    Remote(dir.path(), "up");
    Remote(dir.path(), "0");
    EXPECT_TRUE(Requested("/c0", 1));
    Remote(dir.path(), "down");
    Remote(dir.path(), "1");
    EXPECT_TRUE(Requested("/c1", 1));
    EXPECT_EQ(server.Requests("/c99"), 1);
    EXPECT_EQ(server.Requests("/c0"), 1);
    for (const char* never : {"/c6", "/c9", "/c41", "/c43", "/c98", "/c2"})
        EXPECT_EQ(server.Requests(never), 0);

    EXPECT_EQ(Close(program), 0) << program.ErrorOutput();
}

TEST_F(RemoteTest, TheRemoteReachesOnlyTheProgramOfItsFolder)
{
    ASSERT_TRUE(screen.Connected());
    const fs::path a = dir.path() / "a", b = dir.path() / "b", linked = dir.path() / "link-to-a";
    fs::create_directories(a);
    fs::create_directories(b);
    fs::create_directory_symlink(a, linked);
    WriteChannels(a, server, "a");
    WriteChannels(b, server, "b");
    ProgramDriver& first = StartProgram(a);
    ProgramDriver& second = StartProgram(b);

    Remote(a, "42");
    EXPECT_TRUE(Requested("/a42", 1));
    Remote(b, "42");
    EXPECT_TRUE(Requested("/b42", 1));
    // The same folder by another path is the same program.
    Remote(linked, "7");
    EXPECT_TRUE(Requested("/a7", 1));
    Remote(b, "8");
    EXPECT_TRUE(Requested("/b8", 1));
    EXPECT_EQ(server.Requests("/a42"), 1);
    EXPECT_EQ(server.Requests("/b7"), 0);
    EXPECT_EQ(server.Requests("/a8"), 0);

    // A folder without a program is reached by none.
    const Result none = RunProgram({dir.path()}, {"--remote", "5"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(Close(first), 0);
    EXPECT_EQ(Close(second), 0);
    EXPECT_EQ(server.Requests("/a5") + server.Requests("/b5"), 0);
}

TEST_F(RemoteTest, WithNoProgramItSaysSoAtOnceWithoutADisplay)
{
    // What the process itself takes to start and end on this machine now.
    const Result floor = RunProgram({dir.path(), ProgramPlace::NoDisplay()}, {"--version"});
    ASSERT_EQ(floor.status, 0) << floor.err;
    EXPECT_EQ(floor.out, "korvane 0.1.0\n");

    const fs::path real = fs::canonical(dir.path());
    struct Case {
        const char* what;
        ProgramEnvironment environment;
    };
    const Case cases[] = {
        {"a bus, no program", {}},
        {"no bus at all", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (real / "no-bus").string()}}},
    };
    for (const Case& c : cases) {
        for (const char* word : {"up", "down", "42"}) {
            const Result sent =
                RunProgram({dir.path(), ProgramPlace::NoDisplay(), c.environment}, {"--remote", word});
            EXPECT_EQ(sent.status, 1) << c.what << " " << word << ": " << sent.err;
            EXPECT_LT(sent.took, floor.took + SpeedBound(1s)) << c.what << " " << word;
            EXPECT_EQ(sent.err.rfind("Korvane: ", 0), 0u) << sent.err;
            EXPECT_EQ(sent.out, "");
        }
    }
    // It names the folder it looked in.
    const Result sent = RunProgram({dir.path(), ProgramPlace::NoDisplay()}, {"--remote", "up"});
    EXPECT_NE(sent.err.find(real.string()), std::string::npos) << sent.err;
    EXPECT_FALSE(fs::exists(dir.path() / "urls.txt"));
}

TEST_F(RemoteTest, AnUnknownOptionGivesTheUsageAndStatusTwoWithOrWithoutADisplay)
{
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"},
        {"-x"},
        {"--remote"},
        {"--remote", "100"},
        {"--remote", "Up"},
        {"--remote", "-1"},
        {"--remote=up", "extra"},
        {"http://127.0.0.1/"},
        {"--version", "now"},
        {"--version=1"},
        {"--", "--version"},
    };
    const ProgramEnvironment english = {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", std::nullopt}};
    for (const ProgramPlace& place : {ProgramPlace::NoDisplay(), ProgramPlace::TestDisplay()}) {
        for (const auto& arguments : wrong) {
            const Result run = RunProgram({dir.path(), place, english}, arguments);
            EXPECT_EQ(run.status, 2) << arguments[0] << ": " << run.err;
            EXPECT_EQ(run.err.rfind("Korvane: ", 0), 0u) << run.err;
            // The usage, with the options it does take.
            EXPECT_NE(run.err.find("--remote=up|down|NN"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("--version"), std::string::npos) << run.err;
            // Japanese whatever the locale (the tests run under C.UTF-8).
            EXPECT_EQ(ForeignWords(run.err, arguments), std::set<std::string>{}) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    for (const char* asked : {"--help", "-h"}) {
        const Result help = RunProgram({dir.path(), ProgramPlace::NoDisplay(), english}, {asked});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("--remote=up|down|NN"), std::string::npos) << help.out;
        EXPECT_EQ(ForeignWords(help.out, {}), std::set<std::string>{}) << help.out;
        EXPECT_EQ(help.err, "");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "urls.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "Korvane.ini"));
}

TEST_F(RemoteTest, WithoutASessionBusItStartsAndClosesAsBefore)
{
    ASSERT_TRUE(screen.Connected());
    WriteChannels(dir.path(), server, "c");
    // No address, and no bus where GLib looks without one.
    const Launch noBus{dir.path(),
                       ProgramPlace::TestDisplay(),
                       {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}}};
    // Unregistered, each start is a program of its own, as before.
    ProgramDriver& first = StartProgram(noBus);
    ProgramDriver& second = StartProgram(noBus);
    EXPECT_EQ(RunProgram(noBus, {"--remote", "up"}).status, 1);
    EXPECT_EQ(Close(first), 0) << first.ErrorOutput();
    EXPECT_EQ(Close(second), 0) << second.ErrorOutput();
    EXPECT_EQ(ReadBytes(dir.path() / "Korvane.ini"), "305\r\n250\r\n939\r\n707\r\n");
    EXPECT_EQ(ReadBytes(dir.path() / "urls.txt").substr(0, 5), "100\r\n");
    EXPECT_EQ(server.Requests("/c1"), 0);
}

// A second start in the folder of a running program, under a window
// manager, where bringing a window to the front is the window manager's to do.
TEST_F(RemoteTest, ASecondStartBringsTheFirstWindowToTheFrontAndItsRegistrationsSurvive)
{
    ManagedDisplay display;
    ASSERT_FALSE(display.Name().empty());
    WriteChannels(dir.path(), server, "c");
    const Launch launch{dir.path(), ProgramPlace::Display(display.Name())};
    // Ends before the display does.
    const auto program = Started(launch, "program0");
    ProgramDriver& first = *program;
    XWindows& x = first.X();
    const auto shown = first.WindowsOnceThereAre(1);
    ASSERT_EQ(shown.size(), 1u);
    const XWindows::Window main = shown[0];

    // A registration in the first program: channel 05's page, stored into
    // channel 09 through the register dialog, as a person does it.
    Remote(dir.path(), "5");
    ASSERT_TRUE(Requested("/c5", 1));
    ASSERT_TRUE(first.BecomesActive(main));
    const XWindows::Window dialog = first.OpenRegisterDialog(main);
    ASSERT_NE(dialog, 0u);
    // While the dialog waits, the remote changes nothing.
    Remote(dir.path(), "6");
    first.Register(dialog, "9");
    ASSERT_EQ(first.WindowsOnceThereAre(1).size(), 1u);
    EXPECT_TRUE(Requested("/c5", 2));  // registered elsewhere: the channel loads again
    EXPECT_EQ(server.Requests("/c6"), 0);

    // Out of sight, then started again in the same folder.
    x.Minimise(main);
    ASSERT_TRUE(PumpUntil([&] { return x.ActiveWindow() != main; }, 30s));
    const Result again = RunProgram(launch, {});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(PumpUntil([&] { return x.ActiveWindow() == main; }, 30s));
    EXPECT_EQ(x.ShownWindowsOf(first.Pid()).size(), 1u);

    EXPECT_EQ(Close(first), 0) << first.ErrorOutput();
    const std::string channels = ReadBytes(dir.path() / "urls.txt");
    std::string expected = "100\r\n";
    for (int n = 0; n < 100; ++n) expected += server.Url(n == 9 ? "/c5" : "/c" + std::to_string(n)) + "\r\n";
    EXPECT_EQ(channels, expected);
}

// Another program on the bus asking the remote for a thousand tunes a
// second: it is answered as fast as it asks, and holds back nothing of the
// viewer's.
class RemoteFlood {
public:
    RemoteFlood(const std::string& address, const std::string& id, int channel)
        : id_(id), path_(core::ObjectPathForId(id)), channel_(channel)
    {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // Ten calls every ten milliseconds.
        if (connection_) timer_ = g_timeout_add(10, Send, this);
    }
    ~RemoteFlood()
    {
        if (timer_) g_source_remove(timer_);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_cancellable_cancel(cancel_);
        g_object_unref(cancel_);
    }
    bool Connected() const { return connection_ != nullptr; }
    int answered = 0;

private:
    static gboolean Send(gpointer self)
    {
        auto& flood = *static_cast<RemoteFlood*>(self);
        for (int n = 0; n < 10; ++n)
            g_dbus_connection_call(
                flood.connection_, flood.id_.c_str(), flood.path_.c_str(), "org.gtk.Actions", "Activate",
                g_variant_new_parsed("(%s, [<%i>], @a{sv} {})", core::kTuneAction,
                                     static_cast<gint32>(flood.channel_)),
                nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, flood.cancel_, Answered, self);
        return G_SOURCE_CONTINUE;
    }
    static void Answered(GObject* connection, GAsyncResult* result, gpointer self)
    {
        GError* error = nullptr;
        if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error)) {
            g_variant_unref(reply);
            ++static_cast<RemoteFlood*>(self)->answered;
        }
        if (error) g_error_free(error);
    }

    std::string id_, path_;
    int channel_;
    GDBusConnection* connection_ = nullptr;
    GCancellable* cancel_ = g_cancellable_new();
    guint timer_ = 0;
};

// How much the program's memory may grow under a flood that is merged. The
// sanitizer build holds up to 256 MiB of what is freed back from reuse (its
// quarantine), so there freed memory counts as grown.
#ifdef KORVANE_SANITIZED
constexpr long kFloodGrowthMiB = 64 + 256;
#else
constexpr long kFloodGrowthMiB = 64;
#endif

// The program's resident memory (MiB), or -1.
long ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

TEST_F(RemoteTest, AFloodOfTunesHoldsBackNoPressAndNoMemory)
{
    ASSERT_TRUE(screen.Connected());
    WriteChannels(dir.path(), server, "c");
    ProgramDriver& program = StartProgram(dir.path());
    const XWindows::Window main = program.FirstWindow();
    ASSERT_NE(main, 0u);
    // The engine loaded and a channel on show, before the memory is read.
    Remote(dir.path(), "7");
    ASSERT_TRUE(Requested("/c7", 1));
    const long before = ResidentMiB(program.Pid());
    ASSERT_GT(before, 0);
    long most = before;

    // Tunes to channel 42, a thousand a second; the keypad's "1" makes it 41.
    RemoteFlood flood(bus.Address(), WorkingFolderProgramId(), 42);
    ASSERT_TRUE(flood.Connected());
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/c42") > 0; }, 30s, "the flood's channel"));
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        const int pressed41 = server.Requests("/c41");
        const int flood42 = server.Requests("/c42");
        const auto pressed = Clock::now();
        program.ClickKeyOne(main);
        ASSERT_TRUE(
            PumpUntil([&] { return server.Requests("/c41") > pressed41; }, 30s, "the press's channel"));
        const auto came = Clock::now();
        EXPECT_LT(came - pressed, SpeedBound(std::chrono::steady_clock::duration(1s)));
        // The viewer's channel stays on a while before the flood's comes back.
        ASSERT_TRUE(
            PumpUntil([&] { return server.Requests("/c42") > flood42; }, 30s, "the flood's channel again"));
        EXPECT_GT(Clock::now() - came, 1s);
        most = std::max(most, ResidentMiB(program.Pid()));
    }
    EXPECT_GT(flood.answered, 1000);
    EXPECT_LT(most - before, kFloodGrowthMiB) << before << " MiB at the start, " << most << " MiB at most";
    EXPECT_EQ(Close(program), 0) << program.ErrorOutput();
}

}  // namespace
