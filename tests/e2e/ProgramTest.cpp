// The korvane program itself, started as a person starts it.

#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Starts the program in the working directory; `unsetDisplay` starts it as
// from a console without a display.
pid_t Start(bool unsetDisplay, const std::string& stderrFile)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (unsetDisplay) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        freopen(stderrFile.c_str(), "w", stderr);
        execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int WaitForExit(pid_t pid)
{
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(ProgramTest, TerminationBySignalSavesBothFilesAndExitsZero)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir dir;
        WriteBytes("urls.txt", "1\r\nhttp://127.0.0.1:9/\r\n");
        const pid_t pid = Start(false, "stderr.txt");
        std::this_thread::sleep_for(1500ms);
        kill(pid, signal);
        EXPECT_EQ(WaitForExit(pid), 0) << ReadBytes("stderr.txt");
        EXPECT_EQ(ReadBytes("urls.txt").substr(0, 29), "100\r\nhttp://127.0.0.1:9/\r\n \r\n");
        EXPECT_EQ(ReadBytes("Korvane.ini"), "305\r\n250\r\n939\r\n707\r\n");
    }
}

TEST(ProgramTest, WithoutADisplayItSaysSoAndExitsOne)
{
    TempDir dir;
    const pid_t pid = Start(true, "stderr.txt");
    EXPECT_EQ(WaitForExit(pid), 1);
    const std::string said = ReadBytes("stderr.txt");
    EXPECT_NE(said.find("Korvane: "), std::string::npos) << said;
    EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists("urls.txt"));
    EXPECT_FALSE(std::filesystem::exists("Korvane.ini"));
}

}  // namespace
