#include "support/Pump.h"

#include <glib.h>

::testing::AssertionResult PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                                     const std::string& what)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return ::testing::AssertionFailure() << "waited " << limit.count() << " ms for " << what;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return ::testing::AssertionSuccess();
}

void PumpPending()
{
    // Bounded: a source that is always ready would keep it going.
    for (int turn = 0; turn < 1000 && g_main_context_pending(nullptr); ++turn)
        g_main_context_iteration(nullptr, FALSE);
}

::testing::AssertionResult PumpUntilIdle(std::chrono::milliseconds limit)
{
    // The flag lives on the heap: after a failure the idle call still runs
    // later and frees it.
    struct Flag {
        bool ran = false;
        bool abandoned = false;
    };
    auto* flag = new Flag;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto* f = static_cast<Flag*>(data);
            if (f->abandoned)
                delete f;
            else
                f->ran = true;
            return G_SOURCE_REMOVE;
        },
        flag, nullptr);
    const auto result = PumpUntil([&] { return flag->ran; }, limit, "the main loop to come to rest");
    if (flag->ran)
        delete flag;
    else
        flag->abandoned = true;
    return result;
}
