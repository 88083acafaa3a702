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

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// How a process is started: its folder, its display (nullptr keeps the
// test's, "" none), environment variables to set ("" unsets).
struct Launch {
    Launch(fs::path folder_, const char* display_ = nullptr,
           std::map<std::string, std::string> environment_ = {})
        : folder(std::move(folder_)), display(display_), environment(std::move(environment_))
    {
    }
    fs::path folder;
    const char* display;
    std::map<std::string, std::string> environment;
};

// Starts the program with `arguments`; its standard output and error go to
// files in the folder, named after `name`.
pid_t Start(const Launch& launch, const std::vector<std::string>& arguments, const std::string& name)
{
    std::vector<std::string> words{KORVANE_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string out = (launch.folder / (name + ".out")).string();
    const std::string err = (launch.folder / (name + ".err")).string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(launch.folder.c_str()) != 0) _exit(126);
        if (launch.display && !*launch.display) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        } else if (launch.display) {
            setenv("DISPLAY", launch.display, 1);
        }
        for (const auto& [variable, value] : launch.environment)
            value.empty() ? unsetenv(variable.c_str()) : setenv(variable.c_str(), value.c_str(), 1);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        execv(KORVANE_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status once the process has ended, the test's loop (and so its
// server) running meanwhile; -1 when it has not ended within the limit (it
// is then killed).
int WaitForExit(pid_t pid, std::chrono::milliseconds limit = 30s)
{
    int status = 0;
    if (!PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Result {
    int status;
    std::string out, err;
    std::chrono::milliseconds took;
};

// Runs the program to its end.
Result RunProgram(const Launch& launch, const std::vector<std::string>& arguments)
{
    static int runs = 0;
    const std::string name = "run" + std::to_string(++runs);
    const auto start = Clock::now();
    const pid_t pid = Start(launch, arguments, name);
    const int status = WaitForExit(pid);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return {status, ReadBytes(launch.folder / (name + ".out")), ReadBytes(launch.folder / (name + ".err")),
            took};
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
    std::vector<pid_t> programs;

    void SetUp() override { ASSERT_FALSE(bus.Address().empty()); }

    void TearDown() override
    {
        for (const pid_t pid : programs)
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }

    // Starts the program in `folder` and waits for its window: by then it
    // holds its name on the bus.
    pid_t StartProgram(const Launch& launch, XWindows& x)
    {
        const pid_t pid = Start(launch, {}, "program" + std::to_string(programs.size()));
        programs.push_back(pid);
        EXPECT_TRUE(PumpUntil([&] { return !x.ShownWindowsOf(pid).empty(); }, 30s));
        return pid;
    }
    pid_t StartProgram(const fs::path& folder) { return StartProgram({folder}, screen); }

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
    int Close(pid_t pid)
    {
        kill(pid, SIGTERM);
        return WaitForExit(pid);
    }
};

TEST_F(RemoteTest, UpDownAndAChannelZapAsTheArrowsAndTheRegisterCommandDo)
{
    ASSERT_TRUE(screen.Connected());
    WriteChannels(dir.path(), server, "c");
    const pid_t pid = StartProgram(dir.path());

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

    EXPECT_EQ(Close(pid), 0) << ReadBytes(dir.path() / "program0.err");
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
    const pid_t first = StartProgram(a);
    const pid_t second = StartProgram(b);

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
    const Result floor = RunProgram({dir.path(), ""}, {"--version"});
    ASSERT_EQ(floor.status, 0) << floor.err;
    EXPECT_EQ(floor.out, "korvane 0.1.0\n");

    const fs::path real = fs::canonical(dir.path());
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
    };
    const Case cases[] = {
        {"a bus, no program", {}},
        {"no bus at all", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (real / "no-bus").string()}}},
    };
    for (const Case& c : cases) {
        for (const char* word : {"up", "down", "42"}) {
            const Result sent = RunProgram({dir.path(), "", c.environment}, {"--remote", word});
            EXPECT_EQ(sent.status, 1) << c.what << " " << word << ": " << sent.err;
            EXPECT_LT(sent.took, floor.took + SpeedBound(1s)) << c.what << " " << word;
            EXPECT_EQ(sent.err.rfind("Korvane: ", 0), 0u) << sent.err;
            EXPECT_EQ(sent.out, "");
        }
    }
    // It names the folder it looked in.
    const Result sent = RunProgram({dir.path(), ""}, {"--remote", "up"});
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
    };
    for (const char* display : {"", static_cast<const char*>(nullptr)}) {
        for (const auto& arguments : wrong) {
            const Result run = RunProgram({dir.path(), display}, arguments);
            EXPECT_EQ(run.status, 2) << arguments[0] << ": " << run.err;
            EXPECT_EQ(run.err.rfind("Korvane: ", 0), 0u) << run.err;
            // The usage, with the options it does take.
            EXPECT_NE(run.err.find("--remote=up|down|NN"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("--version"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    const Result help = RunProgram({dir.path(), ""}, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--remote=up|down|NN"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_FALSE(fs::exists(dir.path() / "urls.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "Korvane.ini"));
}

TEST_F(RemoteTest, WithoutASessionBusItStartsAndClosesAsBefore)
{
    ASSERT_TRUE(screen.Connected());
    WriteChannels(dir.path(), server, "c");
    // No address, and no bus where GLib looks without one.
    const Launch noBus{dir.path(), nullptr, {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", ""}}};
    // Unregistered, each start is a program of its own, as before.
    const pid_t first = StartProgram(noBus, screen);
    const pid_t second = StartProgram(noBus, screen);
    EXPECT_EQ(RunProgram(noBus, {"--remote", "up"}).status, 1);
    EXPECT_EQ(Close(first), 0) << ReadBytes(dir.path() / "program0.err");
    EXPECT_EQ(Close(second), 0) << ReadBytes(dir.path() / "program1.err");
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
    XWindows x(display.Name());
    WriteChannels(dir.path(), server, "c");
    const Launch launch{dir.path(), display.Name().c_str()};
    const pid_t first = StartProgram(launch, x);
    const auto shown = x.ShownWindowsOf(first);
    ASSERT_EQ(shown.size(), 1u);
    const XWindows::Window main = shown[0];

    // A registration in the first program: channel 05's page, stored into
    // channel 09 through the register dialog, as a person does it.
    Remote(dir.path(), "5");
    ASSERT_TRUE(Requested("/c5", 1));
    ProgramDriver driver(x, first, [](const auto& done, auto limit) { return bool(PumpUntil(done, limit)); });
    ASSERT_TRUE(driver.BecomesActive(main));
    const XWindows::Window dialog = driver.OpenRegisterDialog(main);
    ASSERT_NE(dialog, 0u);
    // While the dialog waits, the remote changes nothing.
    Remote(dir.path(), "6");
    driver.Register(dialog, "9");
    ASSERT_TRUE(PumpUntil([&] { return x.ShownWindowsOf(first).size() == 1; }, 30s));
    EXPECT_TRUE(Requested("/c5", 2));  // registered elsewhere: the channel loads again
    EXPECT_EQ(server.Requests("/c6"), 0);

    // Out of sight, then started again in the same folder.
    x.Minimise(main);
    ASSERT_TRUE(PumpUntil([&] { return x.ActiveWindow() != main; }, 30s));
    const Result again = RunProgram(launch, {});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(PumpUntil([&] { return x.ActiveWindow() == main; }, 30s));
    EXPECT_EQ(x.ShownWindowsOf(first).size(), 1u);

    EXPECT_EQ(Close(first), 0) << ReadBytes(dir.path() / "program0.err");
    const std::string channels = ReadBytes(dir.path() / "urls.txt");
    std::string expected = "100\r\n";
    for (int n = 0; n < 100; ++n) expected += server.Url(n == 9 ? "/c5" : "/c" + std::to_string(n)) + "\r\n";
    EXPECT_EQ(channels, expected);
}

}  // namespace
