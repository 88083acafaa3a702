// What the program keeps between runs: a cookie a page set is sent again
// after the program was closed and started anew.

#include "support/LocalServer.h"
#include "support/ProgramDriver.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

class RestartTest : public ::testing::Test {
protected:
    TempDir dir;
    LocalServer server;

    // Runs the program with channel 01 set to `path`, presses "1", waits
    // until `done` holds, and closes it as the session would (SIGTERM).
    void RunAndVisit(const std::string& path, const std::function<bool()>& done)
    {
        WriteBytes("urls.txt", "2\r\nabout:blank\r\n" + server.Url(path) + "\r\n");
        // Its web data in this test's own folder, as in a home of its own.
        ProgramDriver program(ProgramPlace::TestDisplay(),
                              {.environment = {{"XDG_DATA_HOME", (dir.path() / "data").string()},
                                               {"XDG_CACHE_HOME", (dir.path() / "cache").string()}}});
        const XWindows::Window window = program.FirstWindow();
        const int before = server.Requests(path);
        EXPECT_TRUE(window &&
                    program.ClickKeyOneUntil(window, [&] { return server.Requests(path) > before; }));
        EXPECT_TRUE(PumpUntil(done, 30s));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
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
    ASSERT_TRUE(XWindows(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "").Connected());
    server.Resource("/set", "text/html", "<title>set</title>",
                    {{"Set-Cookie", "visit=korvane-remembers; Max-Age=86400; Path=/"}});
    server.Page("/check", "<title>check</title>");

    RunAndVisit("/set", [&] { return CookieStored(); });
    EXPECT_EQ(server.LastHeader("/set", "Cookie"), "");

    RunAndVisit("/check", [] { return true; });
    EXPECT_EQ(server.LastHeader("/check", "Cookie"), "visit=korvane-remembers");
}

}  // namespace
