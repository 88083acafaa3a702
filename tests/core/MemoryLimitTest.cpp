#include "core/MemoryLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(MemoryLimitRuleTest, AQuarterOfTheMachineWithinItsBounds)
{
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t machineMiB;
        std::uint64_t limitMiB;
    } cases[] = {
        {0, 512},                        // the system did not say
        {1024, 512},                     // a small machine
        {2047, 512},                     // just below the lower edge
        {2048, 512},                     // exactly at it
        {2052, 513},                     // just above it
        {8192, 2048},                    // in between: a quarter
        {8195, 2048},                    // a quarter, rounded down
        {12284, 3071},                   // just below the upper edge
        {12288, 3072},                   // exactly at it
        {12292, 3072},                   // just above it
        {std::uint64_t{1} << 30, 3072},  // a huge machine (a petabyte)
        {kMost, 3072},                   // no overflow at the very top
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::ProcessMemoryLimitMiB(c.machineMiB), c.limitMiB) << c.machineMiB;
}

TEST(MemoryLimitRuleTest, TheMachineSaysHowMuchItHas)
{
    // Any machine that runs the tests has more than a few megabytes, and
    // less than the address space.
    const std::uint64_t machine = core::MachineMemoryMiB();
    EXPECT_GT(machine, 64u);
    EXPECT_LT(machine, std::uint64_t{1} << 44);
}

}  // namespace
