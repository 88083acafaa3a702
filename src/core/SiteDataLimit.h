#pragma once

#include "core/DownloadFile.h"

#include <optional>
#include <string>

namespace core {

// The engine's limits on what the web stores (IndexedDB, Cache Storage,
// local storage and the like) as fractions of the size of the disk that
// holds the data folder, the way the engine takes them: it multiplies each
// by that size rounded up to a whole GiB.
struct SiteDataRatios {
    double origin = 0;  // one site; a frame from another site a tenth of it
    double total = 0;   // all sites together
};

// The share of the total one site may take: the engine evicts only sites
// no page is using, so a few pages on show at once (a channel, the pages
// the back-forward cache keeps) stay within the total together.
inline constexpr int kSitesWithinTotal = 4;

// The bytes the web's stored data may take on a disk: what is free, plus
// what that data holds there already (`stored`), less the reserve a
// download keeps (DownloadReserve), so that the disk keeps the same room.
unsigned long long SiteDataRoom(const DiskSpace& disk, unsigned long long stored);

// The ratios that hold the total to `room` bytes on a disk of `diskSize`.
SiteDataRatios SiteDataRatiosFor(unsigned long long diskSize, unsigned long long room);

// The bytes the files under `folder` take on its disk (their blocks), no
// link followed; 0 when there is no such folder.
unsigned long long StoredBytes(const std::string& folder);

// The ratios for the engine's `data` and `cache` folders: the room is the
// smaller of the two disks' when they differ (Cache Storage lies in the
// cache folder). nullopt when a disk cannot be told.
std::optional<SiteDataRatios> SiteDataRatiosForFolders(const std::string& data, const std::string& cache);

}  // namespace core
