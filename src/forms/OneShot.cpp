#include "forms/OneShot.h"

#include "forms/Dispatch.h"
#include "forms/Signal.h"

#include <algorithm>
#include <utility>

namespace forms {

sigc::slot<bool> OneShot::Once(std::function<void()> call)
{
    return [this, call = std::move(call)] {
        // No longer pending once it runs: the call may ask for the next.
        // (The main loop holds the running source's slot till it returns.)
        connection_.Disconnect();
        Dispatch(call);
        return false;
    };
}

void OneShot::Later(std::function<void()> call, int priority)
{
    Cancel();
    connection_ = Connect(Glib::signal_idle(), Once(std::move(call)), priority);
}

void OneShot::After(std::chrono::milliseconds delay, std::function<void()> call)
{
    Cancel();
    connection_ = Connect(Glib::signal_timeout(), Once(std::move(call)),
                          static_cast<unsigned>(std::max<long long>(delay.count(), 0)));
}

}  // namespace forms
