#pragma once

#include "browser/EngineSettings.h"
#include "core/SiteDataLimit.h"

#include <optional>
#include <string>

namespace browser {

// Where and how much the engine may keep of what the web stores, found just
// before its web context is made: the folders checked and mended
// (core::PrepareEngineFolders), and the limits that keep the disk's reserve
// free (core::SiteDataRatiosForFolders).
struct EngineStorage {
    // False: the folders cannot hold the data, and the engine keeps none on
    // disk (a private session).
    bool persistent = true;
    // The engine's own limits when nullopt (the disk could not be told).
    std::optional<core::SiteDataRatios> limits;
    // What the viewer is told, once; empty when all was well.
    std::string notice;
};

EngineStorage PrepareEngineStorage(const EngineSettings& settings);

}  // namespace browser
