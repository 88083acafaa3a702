#pragma once

#include "support/SessionBus.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _GDBusConnection;
class XWindows;

// A Wayland session of the test's own, as GNOME starts one: its compositor
// (mutter, headless, one virtual monitor of 1600 x 1200), with XWayland or
// without, on a private session bus and in a runtime folder (mode 0700) of
// its own. The session answers what a desktop's settings portal answers,
// and starts the accessibility bus when asked, so that programs find what
// they look for in a real session. Ready() once the
// compositor takes clients (and its X display too, with XWayland).
// Everything it starts dies with the test process, even one that crashed.
class WaylandSession {
public:
    enum class XWayland { With, Without };
    explicit WaylandSession(XWayland xwayland);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether the programs such a session needs are installed.
    static bool Available(XWayland xwayland);
    bool Ready() const { return ready_; }
    // What the compositor said, for a failure's message.
    std::string Log() const;

    // The variables a program of this session finds: its runtime folder,
    // Wayland display and bus, and with XWayland its X display and the key
    // to it; without XWayland no X display at all. GDK_BACKEND is left out,
    // as a session sets none. The same form as ProgramEnvironment.
    std::vector<std::pair<std::string, std::optional<std::string>>> Environment() const;
    // The X display XWayland offers; empty without it.
    const std::string& XDisplay() const { return xDisplay_; }
    // A look at that X display from outside (with its key); null without
    // XWayland.
    std::unique_ptr<XWindows> XScreen() const;

    // Keys on the session's keyboard, as a person presses them: each X
    // keysym pressed in order, then released in the opposite order. Goes
    // through the compositor's remote desktop service, so its own shortcuts
    // (Super+Up maximises, Alt+F4 closes) work as on a real keyboard.
    bool PressKeys(const std::vector<unsigned>& keysyms);

private:
    // Connects with the X display's key, whatever XAUTHORITY the test has.
    std::unique_ptr<XWindows> ConnectX() const;
    bool StartCompositor(XWayland xwayland);
    void OfferSettingsPortal();
    bool StartKeyboard();

    // The accessibility bus, which a desktop session starts when a program
    // asks for it: the web engine's process looks for it, and says so on
    // standard error when it is not there.
    SessionBus bus_{{{"org.a11y.Bus", "/usr/libexec/at-spi-bus-launcher"}}};
    std::filesystem::path runtime_;
    pid_t compositor_ = -1;
    bool ready_ = false;
    std::string xDisplay_;
    std::string xAuthority_;
    _GDBusConnection* connection_ = nullptr;
    unsigned portalObject_ = 0;
    std::string keyboard_;  // the remote desktop session's object path
};
