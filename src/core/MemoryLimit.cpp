/*
 * Sizes the machine through sysconf and derives a per-process limit from it by plain arithmetic.
 */
#include "core/MemoryLimit.h"

#include <unistd.h>

#include <algorithm>

namespace core {

std::uint64_t ProcessMemoryLimitMiB(std::uint64_t machineMiB)
{
    // 8192 MiB gives 2048, while 1024 gives 512 rather than 256.
    return std::clamp<std::uint64_t>(machineMiB / 4, 512, 3072);
}

std::uint64_t MachineMemoryMiB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // The shift applies to the whole product, turning bytes into MiB.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) >> 20;
}

}  // namespace core
