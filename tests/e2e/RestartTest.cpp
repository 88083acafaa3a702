// What the program keeps between runs: a cookie a page set is sent again
// after the program was closed and started anew.

#include "support/LocalServer.h"
#include "support/Program.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class RestartTest : public ::testing::Test {
protected:
    TempDir dir;
    LocalServer server;
    XWindows screen{std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""};

    // Runs the program with channel 01 set to `path`, presses "1", waits
    // until `done` holds, and closes it as the session would (SIGTERM).
    void RunAndVisit(const std::string& path, const std::function<bool()>& done)
    {
        WriteBytes("urls.txt", "2\r\nabout:blank\r\n" + server.Url(path) + "\r\n");
        // Its web data in this test's own folder, as in a home of its own.
        const pid_t pid = StartProgram({}, {{"XDG_DATA_HOME", (dir.path() / "data").string()},
                                            {"XDG_CACHE_HOME", (dir.path() / "cache").string()}});
        XWindows::Window window = 0;
        EXPECT_TRUE(PumpUntil(
            [&] {
                const auto shown = screen.ShownWindowsOf(pid);
                window = shown.empty() ? 0 : shown.front();
                return window != 0;
            },
            30s));
        const int before = server.Requests(path);
        // The window may take a moment to handle input after it is mapped,
        // so the key is pressed again while the page is not asked for. Not
        // at every turn of the loop: on a slow machine each press would
        // supersede the navigation the last one started, before it reaches
        // the server.
        for (int press = 0; window && press < 10 && server.Requests(path) == before; ++press) {
            screen.Click(window, 20, 104);  // "1"
            PumpUntil([&] { return server.Requests(path) > before; }, 3s);
        }
        EXPECT_GT(server.Requests(path), before);
        EXPECT_TRUE(PumpUntil(done, 30s));
        kill(pid, SIGTERM);
        int status = 0;
        PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadBytes("stderr.txt");
    }

    // Whether the engine has written the cookie to its store (a database,
    // with its journal beside it).
    bool CookieStored() const
    {
        const auto store = dir.path() / "data" / "korvane";
        for (const char* file : {"cookies.sqlite", "cookies.sqlite-wal"})
            if (ReadBytes(store / file).find("korvane-remembers") != std::string::npos) return true;
        return false;
    }
};

TEST_F(RestartTest, ACookieIsStillSentAfterARestart)
{
    ASSERT_TRUE(screen.Connected());
    server.Resource("/set", "text/html", "<title>set</title>",
                    {{"Set-Cookie", "visit=korvane-remembers; Max-Age=86400; Path=/"}});
    server.Page("/check", "<title>check</title>");

    RunAndVisit("/set", [&] { return CookieStored(); });
    EXPECT_EQ(server.LastHeader("/set", "Cookie"), "");

    RunAndVisit("/check", [] { return true; });
    EXPECT_EQ(server.LastHeader("/check", "Cookie"), "visit=korvane-remembers");
}

}  // namespace
