#pragma once

#include "forms/Connection.h"

#include <glibmm/main.h>

#include <chrono>
#include <functional>

namespace forms {

// A call the main loop makes once, later: at an idle turn (Later) or after
// a time (After), always inside the dispatch point. Only one call is
// pending at a time: asking again replaces it. It is dropped when the
// owner cancels it or goes, so that it never runs on an object that is
// gone. Pending() holds until the call begins, so that the call may ask
// for the next one.
class OneShot {
public:
    OneShot() = default;
    ~OneShot() { Cancel(); }
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

    void Later(std::function<void()> call, int priority = Glib::PRIORITY_DEFAULT_IDLE);
    void After(std::chrono::milliseconds delay, std::function<void()> call);

    bool Pending() const { return connection_.Connected(); }
    void Cancel() { connection_.Disconnect(); }

private:
    sigc::slot<bool> Once(std::function<void()> call);

    Connection connection_;
};

}  // namespace forms
