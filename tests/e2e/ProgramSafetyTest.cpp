// The program itself against what a page or a broken setting can do to the
// viewer's disk: a download folder that cannot be used, and the web data
// folders, which must be the user's alone.

#include "support/LocalServer.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ProgramSafetyTest : public ::testing::Test {
protected:
    TempDir dir;
    LocalServer server;
    XWindows screen{std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""};
    pid_t pid = -1;
    XWindows::Window window = 0;

    ~ProgramSafetyTest() override
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts the program with a home, web data and settings of this test's
    // own, and waits for its window.
    void Start()
    {
        pid = fork();
        if (pid == 0) {
            setenv("HOME", dir.path().c_str(), 1);
            setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
            freopen("stderr.txt", "w", stderr);
            execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(PumpUntil(
            [&] {
                const auto shown = screen.ShownWindowsOf(pid);
                window = shown.empty() ? 0 : shown.front();
                return window != 0;
            },
            30s));
    }

    // Presses the keypad key at (x, y) until `path` is asked for.
    void Tune(int x, int y, const std::string& path)
    {
        const int before = server.Requests(path);
        // The window may take a moment to handle input after it is mapped;
        // not pressed at every loop turn, which would cut each load short.
        for (int press = 0; press < 10 && server.Requests(path) == before; ++press) {
            screen.Click(window, x, y);
            PumpUntil([&] { return server.Requests(path) > before; }, 3s);
        }
        ASSERT_GT(server.Requests(path), before);
    }

    // Sends SIGTERM: the program must end at once with status 0.
    void ExpectEndsBySignal()
    {
        kill(pid, SIGTERM);
        int status = 0;
        const bool ended = PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
        ASSERT_TRUE(ended) << ReadBytes("stderr.txt");
        pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadBytes("stderr.txt");
    }
};

// The name search once looped for ever on the window's thread here, and the
// signal of the session's end then went unheard.
TEST_F(ProgramSafetyTest, ADownloadFolderThatIsAFileStillLetsTheSignalEndTheProgram)
{
    WriteBytes("not-a-folder", "mine");
    std::filesystem::create_directories(dir.path() / "config");
    WriteBytes(dir.path() / "config" / "user-dirs.dirs",
               "XDG_DOWNLOAD_DIR=\"" + (dir.path() / "not-a-folder").string() + "\"\n");
    // A download without end: only the program's refusal ends it.
    server.Trickle("/file", "application/octet-stream", "bytes",
                   {{"Content-Disposition", "attachment; filename=\"file.bin\""}});
    WriteBytes("urls.txt", "2\r\nabout:blank\r\n" + server.Url("/file") + "\r\n");
    Start();
    Tune(20, 104, "/file");  // "1"
    ASSERT_TRUE(PumpUntil([&] { return server.TricklesEnded("/file") > 0; }, 30s));
    ExpectEndsBySignal();
    EXPECT_EQ(ReadBytes("not-a-folder"), "mine");
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 5), "100\r\n");
    EXPECT_EQ(ReadBytes("Korvane.ini").substr(0, 5), "305\r\n");
}

// And nothing goes out at start: the channels wait for the viewer.
TEST_F(ProgramSafetyTest, TheWebDataFoldersAreTightenedAtStartAndNothingIsAskedFor)
{
    server.Page("/channel", "<title>channel</title>");
    WriteBytes("urls.txt", "2\r\n" + server.Url("/channel") + "\r\n" + server.Url("/channel") + "\r\n");
    const auto data = dir.path() / "data" / "korvane";
    const auto cache = dir.path() / "cache" / "korvane";
    for (const auto& folder : {data, cache}) {
        std::filesystem::create_directories(folder);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
    Start();
    const auto mode = [](const std::filesystem::path& folder) {
        struct stat info;
        return stat(folder.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    EXPECT_TRUE(PumpUntil([&] { return mode(data) == 0700 && mode(cache) == 0700; }, 30s))
        << std::oct << mode(data) << " " << mode(cache);
    ExpectEndsBySignal();
    EXPECT_EQ(server.Requests("/channel"), 0);
}

}  // namespace
