// The engine's limits on what the web stores, from the disk: the room above
// the download reserve, as the engine multiplies its ratios out.

#include "core/SiteDataLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr unsigned long long MiB = 1ull << 20;
constexpr unsigned long long GiB = 1ull << 30;

struct Disk {
    const char* name;
    unsigned long long total, free, stored;
    unsigned long long room;
};

const Disk kDisks[] = {
    // A small disk keeps 256 MiB, a large one 5 %.
    {"small, mostly free", 400 * MiB, 380 * MiB, 0, 124 * MiB},
    {"small, the web's data counted back in", 400 * MiB, 300 * MiB, 80 * MiB, 124 * MiB},
    {"small, free space under the reserve", 400 * MiB, 200 * MiB, 0, 0},
    {"large", 1000 * GiB, 600 * GiB, 10 * GiB, 560 * GiB},
    // No more counted back than the disk has in use.
    {"stored larger than what is used", 400 * MiB, 380 * MiB, 1000 * MiB, 144 * MiB},
};

TEST(SiteDataLimitTest, TheRoomIsWhatIsFreeAndStoredAboveTheReserve)
{
    for (const Disk& disk : kDisks) {
        SCOPED_TRACE(disk.name);
        EXPECT_EQ(core::SiteDataRoom({disk.free, disk.total}, disk.stored), disk.room);
    }
}

TEST(SiteDataLimitTest, TheRatiosGiveTheRoomOnTheDiskSizeTheEngineRoundsUpTo)
{
    // The engine takes a 400 MiB disk for 1 GiB, and 1000.5 GiB for 1001.
    for (const auto& [size, rounded] :
         {std::pair{400 * MiB, GiB}, std::pair{1000 * GiB + GiB / 2, 1001 * GiB},
          std::pair{4 * GiB, 4 * GiB}}) {
        const unsigned long long room = 124 * MiB;
        const core::SiteDataRatios ratios = core::SiteDataRatiosFor(size, room);
        EXPECT_NEAR(std::ceil(ratios.total * static_cast<double>(rounded)), static_cast<double>(room), 1.0);
        EXPECT_NEAR(ratios.origin * core::kSitesWithinTotal, ratios.total, 1e-12);
    }
    EXPECT_EQ(core::SiteDataRatiosFor(400 * MiB, 0).total, 0.0);
    EXPECT_EQ(core::SiteDataRatiosFor(400 * MiB, 10 * GiB).total, 1.0);  // never past the whole disk
}

TEST(SiteDataLimitTest, StoredBytesCountTheFilesBlocksAndNoLink)
{
    TempDir dir;
    std::filesystem::create_directories("data/sub");
    WriteBytes("data/sub/block", std::string(1 * MiB, 'x'));
    WriteBytes("outside", std::string(4 * MiB, 'x'));
    std::filesystem::create_symlink(dir.path() / "outside", "data/link");
    const unsigned long long stored = core::StoredBytes("data");
    EXPECT_GE(stored, 1 * MiB);
    EXPECT_LT(stored, 2 * MiB);
    EXPECT_EQ(core::StoredBytes("missing"), 0u);
}

}  // namespace
