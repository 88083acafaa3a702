#include "support/ManagedDisplay.h"

#include "support/XWindows.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

ManagedDisplay::ManagedDisplay()
{
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The server writes its number and a line end once it accepts clients.
    std::string number;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    const std::string name = ":" + number;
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
