// The program itself against what a page or a broken setting can do to the
// viewer's disk: a download folder that cannot be used, and the web data
// folders, which must be the user's alone.

#include "support/LocalServer.h"
#include "support/ProgramDriver.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

class ProgramSafetyTest : public ::testing::Test {
protected:
    TempDir dir;
    LocalServer server;
    std::unique_ptr<ProgramDriver> program;
    XWindows::Window window = 0;

    // Starts the program with a home, web data and settings of this test's
    // own, and waits for its window.
    void Start()
    {
        program = std::make_unique<ProgramDriver>(
            ProgramPlace::TestDisplay(),
            ProgramLaunch{.environment = {
                              {"HOME", dir.path().string()},
                              {"XDG_DATA_HOME", (dir.path() / "data").string()},
                              {"XDG_CACHE_HOME", (dir.path() / "cache").string()},
                              {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                          }});
        window = program->FirstWindow();
        ASSERT_NE(window, 0u);
    }

    // Presses the keypad key "1" until `path` is asked for.
    void TuneToChannelOne(const std::string& path)
    {
        const int before = server.Requests(path);
        ASSERT_TRUE(program->ClickKeyOneUntil(window, [&] { return server.Requests(path) > before; }));
    }

    // Sends SIGTERM: the program must end at once with status 0.
    void ExpectEndsBySignal()
    {
        program->Signal(SIGTERM);
        EXPECT_EQ(program->ExitStatus(20s), 0) << program->ErrorOutput();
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
    TuneToChannelOne("/file");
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
