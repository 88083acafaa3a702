/*
 * Wraps a PrivateBus and points environment variables at it; each old value is saved before it is
 * overwritten, and the destructor plays the list back.
 */
#include "support/SessionBus.h"

#include <cstdlib>

SessionBus::SessionBus(const std::vector<Service>& services) : bus_(services)
{
    if (bus_.Address().empty()) return;
    Set("DBUS_SESSION_BUS_ADDRESS", bus_.Address());
    Set("GTK_USE_PORTAL", "0");
    Set("WEBKIT_USE_PORTAL", "0");
}

void SessionBus::Set(const char* variable, const std::string& value)
{
    const char* previous = std::getenv(variable);
    previous_.emplace_back(variable, previous ? std::optional<std::string>(previous) : std::nullopt);
    setenv(variable, value.c_str(), 1);
}

SessionBus::~SessionBus()
{
    // bus_ is destroyed after this body, so the variables stop naming the daemon before it ends.
    for (const auto& [variable, previous] : previous_) {
        if (previous)
            setenv(variable.c_str(), previous->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
}
