#include "support/SessionBus.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

SessionBus::SessionBus()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // Formed before fork: the child of a threaded process may only exec.
    const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
    daemon_ = fork();
    if (daemon_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // goes with the test, even one that crashed
        fcntl(fds[1], F_SETFD, 0);         // the one descriptor the daemon is to keep
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
               printAddress.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The daemon writes its address and a line end once it accepts clients;
    // the pipe closes without one when it could not start.
    std::string address;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        address += c;
    }
    close(fds[0]);
    if (address.empty()) return;
    if (const char* previous = std::getenv(kVariable)) previous_ = previous;
    setenv(kVariable, address.c_str(), 1);
    address_ = address;
}

SessionBus::~SessionBus()
{
    if (!address_.empty()) {
        if (previous_)
            setenv(kVariable, previous_->c_str(), 1);
        else
            unsetenv(kVariable);
    }
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
}
