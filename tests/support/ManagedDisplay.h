#pragma once

#include <sys/types.h>

#include <string>

// A virtual X server of its own with a window manager (openbox) that puts
// frames around windows. Ready once the window manager has announced itself
// on the root window; Name() is empty when either could not be started. Its
// number is the first free one of KORVANE_TEST_DISPLAYS ("400-599" unless
// set).
class ManagedDisplay {
public:
    ManagedDisplay();
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::string StartServer(int number);

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string name_;
};
