/*
 * Runs a headless mutter in a folder of its own and works its keyboard over D-Bus. The constructor
 * goes in stages (bus, runtime folder, compositor, connection, settings portal, keyboard) and
 * returns with ready_ false when one of them other than the portal fails; the destructor undoes
 * what the members show was reached. The compositor's log serves twice: as text for a failure's
 * message, and as the place where StartCompositor reads that the displays are up and what the X
 * display is called.
 */
#include "support/WaylandSession.h"

#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Given to mutter on its command line and to programs through Environment, so both must use this
// one name.
constexpr const char* kWaylandDisplay = "korvane-test";
constexpr const char* kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";

// The settings portal as a desktop session offers it, with no settings of
// its own: a program's toolkit (the web engine's sandboxed process reads
// its settings there) finds it and takes its defaults, as in a real session
// where nobody changed them.
constexpr const char* kPortalInterface = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// A D-Bus reply is a tuple, so the empty dictionary for ReadAll stands in one of its own. A Read
// gets the error for an unknown setting, which leaves the caller with its default.
void AnswerPortal(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                  GDBusMethodInvocation* invocation, gpointer)
{
    if (std::strcmp(method, "ReadAll") == 0)
        g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(@a{sa{sv}} {},)"));
    else
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "No such setting");
}

GVariant* PortalProperty(GDBusConnection*, const char*, const char*, const char*, const char*, GError**,
                         gpointer)
{
    return g_variant_new_uint32(1);
}

// Gives the first match in whatever order the folder lists its entries, and an empty string when
// nothing matches or the folder cannot be opened.
std::string FindFile(const std::filesystem::path& folder, const std::string& prefix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().string();
    return {};
}

}  // namespace

bool WaylandSession::Available(XWayland xwayland)
{
    const auto installed = [](const char* program) {
        gchar* path = g_find_program_in_path(program);
        g_free(path);
        return path != nullptr;
    };
    return installed("mutter") && installed("dbus-daemon") &&
           (xwayland == XWayland::Without || installed("Xwayland"));
}

WaylandSession::WaylandSession(XWayland xwayland)
{
    if (bus_.Address().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-session-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;  // made with mode 0700, as a session's runtime folder is
    // mkdtemp has written the real name over the X's in pattern. Set only now that the folder
    // exists, since an empty runtime_ tells Log and the destructor that there is none.
    runtime_ = pattern;
    if (!StartCompositor(xwayland)) return;
    GError* error = nullptr;
    // A connection of its own, not the shared one that g_bus_get_sync gives, so the destructor may
    // close it.
    connection_ = g_dbus_connection_new_for_address_sync(
        bus_.Address().c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
        g_clear_error(&error);
        return;
    }
    OfferSettingsPortal();
    ready_ = StartKeyboard();
}

bool WaylandSession::StartCompositor(XWayland xwayland)
{
    const std::string log = (runtime_ / "compositor.log").string();
    std::vector<std::string> command{"mutter",    "--wayland",         "--headless",    "--virtual-monitor",
                                     "1600x1200", "--wayland-display", kWaylandDisplay, "--no-x11"};
    // This takes off "--no-x11", which must therefore stay the last argument.
    if (xwayland == XWayland::With) command.pop_back();
    // Formed before fork: the child of a threaded process may only exec.
    std::vector<char*> argv;
    // argv points into the strings of command, and envp below into those of variables, so neither
    // vector may change from here to the exec.
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The test's own runtime folder and displays are left out, so that the compositor cannot find
    // the session the test itself runs in. The lengths count the "=" too: "DISPLAY=" is 8
    // characters, so only that exact name is dropped.
    std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + runtime_.string()};
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "XDG_RUNTIME_DIR=", 16) != 0 &&
            std::strncmp(*variable, "DISPLAY=", 8) != 0 &&
            std::strncmp(*variable, "WAYLAND_DISPLAY=", 16) != 0)
            variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    compositor_ = fork();
    if (compositor_ == 0) {
        // The signal is tied to the thread that forked, not to the whole process: a session must
        // be made on a thread that outlives it. The setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // goes with the test, even one that crashed
        // O_CLOEXEC closes this descriptor at the exec; the copies dup2 makes do not inherit the
        // flag, so the compositor keeps its output and error streams.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        // _exit, not exit: the child must not run the test process's exit handlers or write out
        // its buffered output a second time.
        _exit(127);
    }
    if (compositor_ < 0) return false;

    // The compositor names its displays once it listens on them.
    constexpr std::string_view xLine = "Using public X11 display :";
    const bool listening = XWindows::WaitFor(
        [&] {
            // Read anew in each round, as the file grows between rounds and may end in the middle
            // of a line.
            const std::string said = ReadBytes(log);
            if (said.find("Using Wayland display name") == std::string::npos) return false;
            if (xwayland == XWayland::Without) return true;
            // ":N", the digits after the line's words.
            const auto at = said.find(xLine);
            if (at == std::string::npos) return false;
            const auto digits = at + xLine.size();
            const auto end = said.find_first_not_of("0123456789", digits);
            // Digits at the very end of the log may be cut short: ":1" could still become ":12".
            // So the number counts only once another character follows it; ":12," gives ":12".
            if (end == digits || end == std::string::npos) return false;
            xDisplay_ = ":" + said.substr(digits, end - digits);
            // The display is of no use without its key file, so the wait goes on until that is
            // there too.
            xAuthority_ = FindFile(runtime_, ".mutter-Xwaylandauth.");
            return !xAuthority_.empty();
        },
        60s);
    if (!listening || xwayland == XWayland::Without) return listening;
    // The X display takes clients that have its key.
    return XWindows::WaitFor([&] { return ConnectX()->Connected(); }, 60s);
}

// Xlib takes the key file's path from XAUTHORITY in this process's environment, so the variable is
// changed while the display is opened and then put back. No other thread may use the environment
// meanwhile.
std::unique_ptr<XWindows> WaylandSession::ConnectX() const
{
    const char* previous = std::getenv("XAUTHORITY");
    // Copied, because the setenv below may invalidate the pointer getenv gave.
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XAUTHORITY", xAuthority_.c_str(), 1);
    auto screen = std::make_unique<XWindows>(xDisplay_);
    if (kept)
        setenv("XAUTHORITY", kept->c_str(), 1);
    else
        unsetenv("XAUTHORITY");
    return screen;
}

std::unique_ptr<XWindows> WaylandSession::XScreen() const { return xDisplay_.empty() ? nullptr : ConnectX(); }

void WaylandSession::OfferSettingsPortal()
{
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalInterface, nullptr);
    static const GDBusInterfaceVTable vtable{AnswerPortal, PortalProperty, nullptr, {}};
    // GLib calls the answering functions from the main context that is the default of the
    // registering thread. A program that asks for settings gets its reply only while the test
    // iterates that context.
    portalObject_ =
        g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                          &vtable, nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // Asked for synchronously, so that the name is there before any program
    // of the session starts.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // Neither this reply nor portalObject_ has a say in ready_.
    if (reply) g_variant_unref(reply);
}

bool WaylandSession::StartKeyboard()
{
    // The remote desktop service comes up a moment after the displays.
    GVariant* created = nullptr;
    // CreateSession fails until the service is on the bus, so it is tried again, with errors
    // dropped, until it gives a session's path or 30 seconds have passed.
    XWindows::WaitFor(
        [&] {
            created =
                g_dbus_connection_call_sync(connection_, kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop",
                                            kRemoteDesktop, "CreateSession", nullptr, G_VARIANT_TYPE("(o)"),
                                            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            return created != nullptr;
        },
        30s);
    if (!created) return false;
    const gchar* path = nullptr;
    // "&o" only borrows the string from created, so the path is copied into keyboard_ before
    // created is released.
    g_variant_get(created, "(&o)", &path);
    keyboard_ = path;
    g_variant_unref(created);
    // The session takes key events only once it has been started.
    GVariant* started = g_dbus_connection_call_sync(
        connection_, kRemoteDesktop, keyboard_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session", "Start",
        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!started) return false;
    g_variant_unref(started);
    return true;
}

bool WaylandSession::PressKeys(const std::vector<unsigned>& keysyms)
{
    if (!ready_) return false;
    const auto send = [&](unsigned keysym, bool pressed) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, kRemoteDesktop, keyboard_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
            "NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, pressed), nullptr, G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    };
    bool sent = true;
    // send stands before "&& sent" so that it runs even after an earlier failure. Above all the
    // releases must still go out, or a key would stay down for the rest of the session. Super and
    // Up go as Super down, Up down, Up up, Super up.
    for (const unsigned keysym : keysyms) sent = send(keysym, true) && sent;
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym)
        sent = send(*keysym, false) && sent;
    return sent;
}

std::string WaylandSession::Log() const
{
    return runtime_.empty() ? "" : ReadBytes(runtime_ / "compositor.log");
}

std::vector<std::pair<std::string, std::optional<std::string>>> WaylandSession::Environment() const
{
    std::vector<std::pair<std::string, std::optional<std::string>>> variables{
        {"XDG_RUNTIME_DIR", runtime_.string()},
        {"WAYLAND_DISPLAY", kWaylandDisplay},
        {"DBUS_SESSION_BUS_ADDRESS", bus_.Address()},
        {"GDK_BACKEND", std::nullopt},
        {"DISPLAY", std::nullopt},
        {"XAUTHORITY", std::nullopt},
    };
    if (!xDisplay_.empty()) {
        // These come after the empty entries for the same names, so the list has to be applied in
        // order for them to win.
        variables.emplace_back("DISPLAY", xDisplay_);
        variables.emplace_back("XAUTHORITY", xAuthority_);
    }
    return variables;
}

WaylandSession::~WaylandSession()
{
    // bus_ is a member and is destroyed only after this body, so the bus still runs while the
    // connection closes and the compositor ends.
    if (connection_) {
        if (portalObject_) g_dbus_connection_unregister_object(connection_, portalObject_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    // compositor_ is -1 before the fork and after a failed one, and kill with -1 would signal
    // every process the user may signal.
    if (compositor_ > 0) {
        kill(compositor_, SIGTERM);
        // Waiting leaves no zombie, and makes sure that the compositor no longer writes into the
        // folder when it is removed.
        waitpid(compositor_, nullptr, 0);
    }
    std::error_code ignored;
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
}
