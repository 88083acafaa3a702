#include "support/ManagedDisplay.h"

#include "support/XWindows.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The display numbers to try: KORVANE_TEST_DISPLAYS ("first-last"), or by
// default a range well away from the low numbers that desktops, xvfb-run and
// other jobs on the machine take.
std::pair<int, int> DisplayRange()
{
    int first = 400, last = 599;
    if (const char* range = std::getenv("KORVANE_TEST_DISPLAYS")) {
        int from = 0, to = 0;
        if (std::sscanf(range, "%d-%d", &from, &to) == 2 && 0 <= from && from <= to) {
            first = from;
            last = to;
        }
    }
    return {first, last};
}

bool Taken(int number)
{
    const std::string n = std::to_string(number);
    return access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

}  // namespace

// Starts a virtual X server on display `number`; gives its name once it
// accepts clients, empty when it could not start there (another server took
// the number meanwhile).
std::string ManagedDisplay::StartServer(int number)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        const std::string display = ":" + std::to_string(number);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The server writes its number and a line end once it accepts clients,
    // and nothing when it gives up.
    std::string written;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        written += c;
    }
    close(fds[0]);
    if (written.empty()) {
        if (server_ > 0) waitpid(server_, nullptr, 0);
        server_ = -1;
        return {};
    }
    return ":" + written;
}

ManagedDisplay::ManagedDisplay()
{
    const auto [first, last] = DisplayRange();
    std::string name;
    for (int number = first; number <= last && name.empty(); ++number)
        if (!Taken(number)) name = StartServer(number);
    if (name.empty()) return;
    manager_ = fork();
    if (manager_ == 0) {
        setenv("DISPLAY", name.c_str(), 1);
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    XWindows x(name);
    if (x.WaitFor([&] { return x.WindowManagerRunning(); }, std::chrono::seconds(30))) name_ = name;
}

ManagedDisplay::~ManagedDisplay()
{
    for (const pid_t pid : {manager_, server_})
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
}
