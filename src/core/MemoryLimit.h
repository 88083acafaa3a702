#pragma once

#include <cstdint>

namespace core {

// How much memory each of the web engine's processes may use on a machine
// with `machineMiB` of memory: a quarter of it, at least 512 MiB (below
// that a page of today does not run) and at most 3 GiB (past that one page
// could take the machine's memory from every other program). A machine
// whose size is unknown (0) gets the least.
std::uint64_t ProcessMemoryLimitMiB(std::uint64_t machineMiB);

// The machine's memory in MiB, or 0 when the system does not say.
std::uint64_t MachineMemoryMiB();

}  // namespace core
