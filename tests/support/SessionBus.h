#pragma once

#include "support/PrivateBus.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A session bus of the test's own: a PrivateBus (which starts nothing of the
// host's, and takes what it started with it), and DBUS_SESSION_BUS_ADDRESS
// pointing at it while this object lives, so that every program the test
// starts finds it. DISPLAY is left as it is (GLib's GTestDBus unsets it).
// While it lives, the programs the test starts are also told not to use
// portals (GTK_USE_PORTAL=0, WEBKIT_USE_PORTAL=0). The destructor puts the
// variables back as they were and ends the daemon. Address() is empty when
// the daemon could not be started; the variables are then unchanged.
class SessionBus {
public:
    using Service = PrivateBus::Service;

    explicit SessionBus(const std::vector<Service>& services = {});
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return bus_.Address(); }
    // The daemon's process group, which the programs it started share; -1
    // when it could not be started.
    pid_t ProcessGroup() const { return bus_.ProcessGroup(); }

private:
    void Set(const char* variable, const std::string& value);

    PrivateBus bus_;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
};
