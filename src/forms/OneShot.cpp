#include "forms/OneShot.h"

#include "forms/Dispatch.h"

#include <algorithm>
#include <utility>

namespace forms {

sigc::slot<bool> OneShot::Once(std::function<void()> call)
{
    return [this, call = std::move(call)] {
        // No longer pending once it runs: the call may ask for the next.
        connection_ = sigc::connection();
        Dispatch(call);
        return false;
    };
}

void OneShot::Later(std::function<void()> call, int priority)
{
    Cancel();
    connection_ = Glib::signal_idle().connect(Once(std::move(call)), priority);
}

void OneShot::After(std::chrono::milliseconds delay, std::function<void()> call)
{
    Cancel();
    connection_ = Glib::signal_timeout().connect(
        Once(std::move(call)), static_cast<unsigned>(std::max<long long>(delay.count(), 0)));
}

}  // namespace forms
