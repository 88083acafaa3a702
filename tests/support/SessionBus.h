#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A session bus of the test's own: a private dbus-daemon, and
// DBUS_SESSION_BUS_ADDRESS pointing at it while this object lives, so that
// every program the test starts finds it. DISPLAY is left as it is (GLib's
// GTestDBus unsets it). The destructor ends the daemon and puts the
// variables back as they were. Address() is empty when the daemon could not
// be started; the variables are then unchanged.
//
// The bus starts nothing of the host's: its configuration, written for it,
// names none of the desktop's service folders (a desktop portal it started
// would inherit the test's output and outlive it), only a folder of its own
// with the `services` the test gives. While it lives, the programs the test starts are told not to use
// portals (GTK_USE_PORTAL=0, WEBKIT_USE_PORTAL=0). The daemon runs in a
// process group of its own, where what it starts runs too, and the group
// goes with the object; the daemon also goes with the test process, even
// one that crashed.
class SessionBus {
public:
    // A service the bus starts when its name is asked for: the program
    // `exec` (a command line), which takes the name `name`.
    struct Service {
        std::string name;
        std::string exec;
    };

    explicit SessionBus(const std::vector<Service>& services = {});
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return address_; }
    // The daemon's process group, which the programs it started share; -1
    // when it could not be started.
    pid_t ProcessGroup() const { return daemon_; }

private:
    void Set(const char* variable, const std::string& value);

    std::filesystem::path folder_;  // the configuration and the socket
    pid_t daemon_ = -1;
    std::string address_;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};
