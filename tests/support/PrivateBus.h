#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A dbus-daemon of the test's own, with a session bus's configuration that
// starts nothing of the host's: it names none of the desktop's service
// folders (a desktop portal or settings daemon it started would inherit the
// test's output and outlive it), only a folder of its own with the
// `services` the test gives. The daemon runs in a process group of its own,
// where what it starts runs too, and the group goes with the object; the
// daemon also goes with the test process, even one that crashed. Address()
// is empty when the daemon could not be started. The test's environment is
// left as it is: SessionBus points it at such a bus.
class PrivateBus {
public:
    // A service the bus starts when its name is asked for: the program
    // `exec` (a command line), which takes the name `name`.
    struct Service {
        std::string name;
        std::string exec;
    };

    explicit PrivateBus(const std::vector<Service>& services = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address_; }
    // The daemon's process group, which the programs it started share; -1
    // when it could not be started.
    pid_t ProcessGroup() const { return daemon_; }

private:
    std::filesystem::path folder_;  // the configuration and the socket
    pid_t daemon_ = -1;
    std::string address_;
};
