#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// A session bus of the test's own: a private dbus-daemon, and
// DBUS_SESSION_BUS_ADDRESS pointing at it while this object lives, so that
// every program the test starts finds it. DISPLAY is left as it is (GLib's
// GTestDBus unsets it). The destructor ends the daemon and puts the variable
// back as it was. Address() is empty when the daemon could not be started;
// the variable is then unchanged.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    pid_t daemon_ = -1;
    std::string address_;
    std::optional<std::string> previous_;
};
