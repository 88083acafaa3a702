#pragma once

#include <sys/types.h>

#include <string>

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
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    const std::string& Name() const { return name_; }
    // The window manager's program name.
    const std::string& WindowManager() const { return manager_name_; }

private:
    std::string StartServer(int number);

    pid_t server_ = -1;
    pid_t bus_ = -1;
    pid_t manager_ = -1;
    std::string name_;
    std::string manager_name_;
};
