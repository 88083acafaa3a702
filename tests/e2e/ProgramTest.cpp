// The korvane program itself, started as a person starts it.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Starts the program in the working directory; `display` "" starts it as
// from a console without a display, nullptr on the test's own display.
pid_t Start(const char* display, const std::string& stderrFile)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (display && !*display) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        } else if (display) {
            setenv("DISPLAY", display, 1);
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
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
        const pid_t pid = Start(nullptr, "stderr.txt");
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
    const pid_t pid = Start("", "stderr.txt");
    EXPECT_EQ(WaitForExit(pid), 1);
    const std::string said = ReadBytes("stderr.txt");
    EXPECT_NE(said.find("Korvane: "), std::string::npos) << said;
    EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists("urls.txt"));
    EXPECT_FALSE(std::filesystem::exists("Korvane.ini"));
}

// A virtual X server of its own with a window manager that puts frames
// around windows.
class ManagedDisplay {
public:
    ManagedDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        const ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (n <= 0) return;
        name_ = ":" + std::string(number, strcspn(number, "\n"));
        manager_ = fork();
        if (manager_ == 0) {
            setenv("DISPLAY", name_.c_str(), 1);
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(1s);
    }
    ~ManagedDisplay()
    {
        for (const pid_t pid : {manager_, server_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }
    const std::string& Name() const { return name_; }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string name_;
};

TEST(ProgramTest, UnderAWindowManagerThePlacementDoesNotDriftByTheFrame)
{
    ManagedDisplay display;
    ASSERT_FALSE(display.Name().empty());
    TempDir dir;
    for (const std::string placement : {"305\r\n250\r\n939\r\n707\r\n", "100\r\n120\r\n800\r\n600\r\n"}) {
        WriteBytes("Korvane.ini", placement);
        for (int run = 0; run < 2; ++run) {
            const pid_t pid = Start(display.Name().c_str(), "stderr.txt");
            std::this_thread::sleep_for(2500ms);
            kill(pid, SIGTERM);
            EXPECT_EQ(WaitForExit(pid), 0) << ReadBytes("stderr.txt");
            EXPECT_EQ(ReadBytes("Korvane.ini"), placement) << "run " << run;
        }
    }
}

}  // namespace
