#include "support/PrivateBus.h"

#include "core/GLibPtr.h"

#include <gio/gio.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Markup(const std::string& text)
{
    const core::GCharPtr escaped(g_markup_escape_text(text.c_str(), -1));
    return escaped.get();
}

// The session bus's own configuration (dbus-daemon's session.conf) less
// its service folders and the host's additions: it listens in `folder`,
// starts only what the folder `services` there holds, and lets everyone do
// everything.
std::string Configuration(const std::filesystem::path& folder)
{
    const std::filesystem::path services = folder / "services";
    const core::GCharPtr listen(g_dbus_address_escape_value(folder.c_str()));
    std::string text =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>" +
        Markup(std::string("unix:dir=") + listen.get()) +
        "</listen>\n"
        "  <auth>EXTERNAL</auth>\n";
    text += "  <servicedir>" + Markup(services.string()) + "</servicedir>\n";
    text +=
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    return text;
}

}  // namespace

PrivateBus::PrivateBus(const std::vector<Service>& services)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    std::error_code error;
    if (!std::filesystem::create_directory(folder_ / "services", error)) return;
    for (const Service& service : services)
        std::ofstream(folder_ / "services" / (service.name + ".service"))
            << "[D-BUS Service]\nName=" << service.name << "\nExec=" << service.exec << "\n";
    const std::filesystem::path config = folder_ / "session.conf";
    std::ofstream(config) << Configuration(folder_);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // Formed before fork: the child of a threaded process may only exec.
    const std::string configFile = "--config-file=" + config.string();
    const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
    daemon_ = fork();
    if (daemon_ == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // goes with the test, even one that crashed
        fcntl(fds[1], F_SETFD, 0);         // the one descriptor the daemon is to keep
        // Neither the daemon nor what it starts holds the test's output.
        const int null = open("/dev/null", O_RDWR);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
        execlp("dbus-daemon", "dbus-daemon", configFile.c_str(), "--nofork", "--nopidfile", "--nosyslog",
               printAddress.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (daemon_ < 0) {
        close(fds[0]);
        return;
    }
    setpgid(daemon_, daemon_);  // also here, so that it holds before the group is used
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
    address_ = address;
}

PrivateBus::~PrivateBus()
{
    if (daemon_ > 0) {
        // The daemon first, as a session ends; then whatever it started that
        // is still there.
        kill(-daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
        kill(-daemon_, SIGKILL);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}
