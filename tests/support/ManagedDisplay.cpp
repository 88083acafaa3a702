#include "support/ManagedDisplay.h"

#include "support/PrivateBus.h"
#include "support/XWindows.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads what a child writes into the pipe up to its first line end: the
// display number the X server announces once it is ready. Empty when the
// pipe closes first (the server could not start).
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    close(fd);
    return line;
}

// The command line that runs `manager` on its own display, and whether it
// needs a session bus.
struct Manager {
    std::vector<std::string> command;
    bool bus = false;
};

Manager CommandFor(const std::string& manager)
{
    if (manager == "metacity") return {{"metacity", "--replace", "--sm-disable"}, false};
    if (manager == "mutter") return {{"mutter", "--x11", "--replace", "--sm-disable"}, true};
    if (manager == "xfwm4") return {{"xfwm4", "--replace", "--compositor=off"}, true};
    return {{"openbox"}, false};
}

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

std::string ChosenManager()
{
    const char* chosen = std::getenv("KORVANE_WINDOW_MANAGER");
    return chosen && *chosen ? chosen : "openbox";
}

}  // namespace

// Starts a virtual X server on display `number`; gives its name once it
// accepts clients, empty when it could not start there (another server took
// the number meanwhile).
std::string ManagedDisplay::StartServer(int number)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const std::string display = ":" + std::to_string(number);
    const std::string fd = std::to_string(fds[1]);
    server_ = fork();
    if (server_ == 0) {
        // Goes with the test, even one that crashed, so that nothing keeps
        // the test's output open after it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        fcntl(fds[1], F_SETFD, 0);
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The server writes its number and a line end once it accepts clients,
    // and nothing when it gives up.
    const std::string written = ReadLine(fds[0]);
    if (written.empty()) {
        if (server_ > 0) waitpid(server_, nullptr, 0);
        server_ = -1;
        return {};
    }
    return ":" + written;
}

ManagedDisplay::ManagedDisplay() : ManagedDisplay(ChosenManager()) {}

ManagedDisplay::ManagedDisplay(const std::string& managerName) : manager_name_(managerName)
{
    const Manager manager = CommandFor(manager_name_);
    // Formed before fork: the child of a threaded process may only exec.
    std::vector<char*> argv;
    for (const std::string& arg : manager.command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const auto [first, last] = DisplayRange();
    std::string name;
    for (int number = first; number <= last && name.empty(); ++number)
        if (!Taken(number)) name = StartServer(number);
    if (name.empty()) return;

    std::string address;
    if (manager.bus) {
        bus_ = std::make_unique<PrivateBus>();
        address = bus_->Address();
        if (address.empty()) return;
    }

    // The window manager's environment: ours, on its display and its bus.
    std::vector<std::string> variables{"DISPLAY=" + name};
    if (!address.empty()) variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0 &&
            (address.empty() || std::strncmp(*variable, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0))
            variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    manager_ = fork();
    if (manager_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    XWindows x(name);
    if (x.WaitFor([&] { return x.WindowManagerRunning(); }, std::chrono::seconds(30))) name_ = name;
}

ManagedDisplay::~ManagedDisplay()
{
    const auto end = [](pid_t pid) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    };
    end(manager_);
    bus_.reset();
    end(server_);
}

const std::string& ManagedDisplay::BusAddress() const
{
    static const std::string none;
    return bus_ ? bus_->Address() : none;
}
