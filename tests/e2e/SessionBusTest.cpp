// A test's own session bus, and the bus of a test display's window manager,
// start nothing of the host's desktop, and all it
// started goes when the test is done with it, so that nothing outlives the
// test holding its output open.

#include "support/ManagedDisplay.h"
#include "support/Pump.h"
#include "support/SessionBus.h"
#include "support/TempDir.h"

#include "core/GLibPtr.h"

#include <gio/gio.h>
#include <glibmm/miscutils.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>

namespace {

using namespace std::chrono_literals;

struct ConnectionUnref {
    void operator()(GDBusConnection* connection) const
    {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
};
using Connection = std::unique_ptr<GDBusConnection, ConnectionUnref>;

Connection Connect(const std::string& address)
{
    return Connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

GVariant* CallBus(GDBusConnection* connection, const char* method, GVariant* parameters, GError** error)
{
    return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, error);
}

std::set<std::string> ActivatableNames(GDBusConnection* connection)
{
    std::set<std::string> names;
    GVariant* reply = CallBus(connection, "ListActivatableNames", nullptr, nullptr);
    if (!reply) return names;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(reply, "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &name)) names.insert(name);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return names;
}

// The processes, zombies aside, in process group `group`.
std::set<pid_t> LiveProcessesIn(pid_t group)
{
    std::set<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (command) state ppid pgrp ...; the command may hold spaces.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0, pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z') found.insert(std::stoi(pid));
    }
    return found;
}

TEST(SessionBusTest, TheHostsServicesAreNotThereAndProgramsUseNoPortal)
{
    const char* const before = std::getenv("GTK_USE_PORTAL");
    const std::string previous = before ? before : "";
    {
        SessionBus bus;
        ASSERT_FALSE(bus.Address().empty());
        const Connection connection = Connect(bus.Address());
        ASSERT_NE(connection, nullptr);

        // The bus itself is all that can be started: the host's service
        // folders are not read.
        EXPECT_EQ(ActivatableNames(connection.get()), std::set<std::string>{"org.freedesktop.DBus"});
        // Nor is a desktop portal started when asked for by name, installed
        // here or not.
        for (const char* name : {"org.freedesktop.portal.Desktop", "org.a11y.Bus", "ca.desrt.dconf"}) {
            GError* error = nullptr;
            GVariant* reply =
                CallBus(connection.get(), "StartServiceByName", g_variant_new("(su)", name, 0u), &error);
            EXPECT_EQ(reply, nullptr) << name << " was started";
            if (reply) g_variant_unref(reply);
            EXPECT_TRUE(g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN))
                << name << ": " << (error ? error->message : "no error");
            if (error) g_error_free(error);
        }

        EXPECT_STREQ(std::getenv("GTK_USE_PORTAL"), "0");
        EXPECT_STREQ(std::getenv("WEBKIT_USE_PORTAL"), "0");
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), bus.Address().c_str());
    }
    const char* const after = std::getenv("GTK_USE_PORTAL");
    EXPECT_EQ(after ? after : "", previous);
}

TEST(SessionBusTest, TheWindowManagersBusOnATestDisplayStartsNothingOfTheHosts)
{
    // The window managers that want a session bus get one with the display.
    for (const char* manager : {"xfwm4", "mutter"}) {
        SCOPED_TRACE(manager);
        const std::string found = Glib::find_program_in_path(manager);
        if (found.empty()) continue;
        ManagedDisplay display(manager);
        ASSERT_FALSE(display.Name().empty());
        ASSERT_FALSE(display.BusAddress().empty());
        const Connection connection = Connect(display.BusAddress());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(ActivatableNames(connection.get()), std::set<std::string>{"org.freedesktop.DBus"});
    }
}

TEST(SessionBusTest, WhatTheBusStartedGoesWithIt)
{
    // A service of the test's own that outlives every test unless ended: it
    // notes its process id and sleeps, never taking its name.
    TempDir dir;
    const std::filesystem::path started = dir.path() / "started";
    auto bus = std::make_unique<SessionBus>(std::vector<SessionBus::Service>{
        {"org.korvane.test.Sleeper", "/bin/sh -c 'echo $$ > \"" + started.string() + ".part\" && mv \"" +
                                         started.string() + ".part\" \"" + started.string() +
                                         "\" && exec sleep 1000'"}});
    ASSERT_FALSE(bus->Address().empty());
    const pid_t group = bus->ProcessGroup();
    ASSERT_GT(group, 0);
    {
        const Connection connection = Connect(bus->Address());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(ActivatableNames(connection.get()),
                  (std::set<std::string>{"org.freedesktop.DBus", "org.korvane.test.Sleeper"}));
        // Asked for and not waited on: the service never answers.
        g_dbus_connection_call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "StartServiceByName",
                               g_variant_new("(su)", "org.korvane.test.Sleeper", 0u), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(started); }, 20s, "the service to start"));
    }
    const pid_t service = std::stoi(ReadBytes(started));
    EXPECT_TRUE(LiveProcessesIn(group).count(service)) << "the service runs outside the bus's group";

    bus.reset();
    EXPECT_TRUE(PumpUntil([&] { return LiveProcessesIn(group).empty(); }, 20s, "the bus's group to end"));
}

}  // namespace
