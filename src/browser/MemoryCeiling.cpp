#include "browser/MemoryCeiling.h"

#include <unistd.h>

#include <algorithm>

namespace browser {
namespace {

std::uint64_t chosenLimit = 0;

}  // namespace

std::uint64_t WebProcessMemoryLimitMiB()
{
    if (chosenLimit) return chosenLimit;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uint64_t machine =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) >> 20
            : 0;
    return std::clamp<std::uint64_t>(machine / 4, 512, 3072);
}

void SetWebProcessMemoryLimitMiB(std::uint64_t megabytes) { chosenLimit = megabytes; }

WebKitMemoryPressureSettings* NewMemoryPressureSettings()
{
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings,
                                                     static_cast<guint>(WebProcessMemoryLimitMiB()));
    // Each threshold must stay above the one below it at every step, and the
    // defaults are lower: set from the top down.
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
    // Checked each second: a page that allocates fast gets little past it.
    webkit_memory_pressure_settings_set_poll_interval(settings, 1.0);
    return settings;
}

}  // namespace browser
