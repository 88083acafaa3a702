/*
 * Measures what two folders take on disk and turns the space left for them into the fractions the
 * engine takes. SiteDataRatiosForFolders runs the whole path: disk figures, StoredBytes,
 * SiteDataRoom, then SiteDataRatiosFor. StoredBytes shares a per-thread counter with its nftw
 * callback and resets it before each walk.
 */
#include "core/SiteDataLimit.h"

#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>

namespace core {
namespace {

// The unit the engine rounds the disk's size up to.
constexpr unsigned long long kCapacityUnit = 1ull << 30;

// What Count has added up: nftw hands its callback no context of its own.
thread_local unsigned long long g_counted = 0;

int Count(const char*, const struct stat* st, int type, struct FTW*)
{
    // Other types are left out: with FTW_NS the stat buffer holds nothing usable.
    if (type == FTW_F || type == FTW_D || type == FTW_SL)
        g_counted += static_cast<unsigned long long>(st->st_blocks) * 512;
    return 0;
}

}  // namespace

unsigned long long SiteDataRoom(const DiskSpace& disk, unsigned long long stored)
{
    const unsigned long long reserve = DownloadReserve(disk.total);
    // Caps `stored` at the used part of the disk: total 100, free 30, stored 90 gives 30 + 70, not
    // 120.
    const unsigned long long usable =
        disk.free + std::min(stored, disk.total - std::min(disk.free, disk.total));
    // Unsigned: a plain subtraction would wrap to a huge room.
    return usable > reserve ? usable - reserve : 0;
}

SiteDataRatios SiteDataRatiosFor(unsigned long long diskSize, unsigned long long room)
{
    const unsigned long long units = diskSize / kCapacityUnit + (diskSize % kCapacityUnit ? 1 : 0);
    // At least one unit, so that a disk size of 0 does not divide by zero.
    const double capacity = static_cast<double>(std::max<unsigned long long>(units, 1) * kCapacityUnit);
    const double total = std::min(1.0, static_cast<double>(room) / capacity);
    return {total / kSitesWithinTotal, total};
}

unsigned long long StoredBytes(const std::string& folder)
{
    g_counted = 0;
    nftw(folder.c_str(), Count, 16, FTW_PHYS | FTW_MOUNT);
    return g_counted;
}

std::optional<SiteDataRatios> SiteDataRatiosForFolders(const std::string& data, const std::string& cache)
{
    struct stat dataInfo {
    }, cacheInfo{};
    const std::optional<DiskSpace> dataDisk = DiskSpaceOf(data);
    const std::optional<DiskSpace> cacheDisk = DiskSpaceOf(cache);
    if (!dataDisk || !cacheDisk || stat(data.c_str(), &dataInfo) != 0 || stat(cache.c_str(), &cacheInfo) != 0)
        return std::nullopt;
    const unsigned long long inData = StoredBytes(data);
    const unsigned long long inCache = StoredBytes(cache);
    unsigned long long room = 0;
    // One device has one free space, so it is counted once for both folders.
    if (dataInfo.st_dev == cacheInfo.st_dev) {
        room = SiteDataRoom(*dataDisk, inData + inCache);
    } else {
        room = std::min(SiteDataRoom(*dataDisk, inData), SiteDataRoom(*cacheDisk, inCache));
    }
    return SiteDataRatiosFor(dataDisk->total, room);
}

}  // namespace core
