#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

class PrivateBus;

// A virtual X server of its own with a window manager that puts frames around
// windows: the one KORVANE_WINDOW_MANAGER names (openbox, metacity, mutter or
// xfwm4), openbox when it names none. Window managers that want a session
// bus (mutter, xfwm4's settings) get a private one. Ready once the window
// manager has announced itself on the root window; Name() is empty when any
// of them could not be started.
// Its number is the first free one of KORVANE_TEST_DISPLAYS ("400-599"
// unless set).
class ManagedDisplay {
public:
    ManagedDisplay();
    // With the window manager `managerName` in place of KORVANE_WINDOW_MANAGER's.
    explicit ManagedDisplay(const std::string& managerName);
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    const std::string& Name() const { return name_; }
    // The window manager's program name.
    const std::string& WindowManager() const { return manager_name_; }
    // The window manager's session bus; empty for one that needs none.
    const std::string& BusAddress() const;

private:
    std::string StartServer(int number);

    pid_t server_ = -1;
    std::unique_ptr<PrivateBus> bus_;
    pid_t manager_ = -1;
    std::string name_;
    std::string manager_name_;
};
