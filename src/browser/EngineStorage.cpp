/*
 * Turns the folder check into one storage decision: items moved aside are gathered into a single
 * notice, and only usable folders get limits.
 */
#include "browser/EngineStorage.h"

#include "core/EngineFolders.h"
#include "forms/Messages.h"

namespace browser {

EngineStorage PrepareEngineStorage(const EngineSettings& settings)
{
    EngineStorage storage;
    const core::EngineFoldersCheck check =
        core::PrepareEngineFolders(settings.dataFolder, settings.cacheFolder);
    for (const core::MovedAside& moved : check.moved) {
        // The break goes only between messages: two moves give one.
        if (!storage.notice.empty()) storage.notice += "\n";
        storage.notice += forms::messages::EngineItemMovedAside(moved.from, moved.to);
    }
    // Limits stay nullopt on this path, and moves already gathered are still told.
    if (check.unusable) {
        storage.persistent = false;
        if (!storage.notice.empty()) storage.notice += "\n";
        storage.notice += forms::messages::EngineDataNotKept(*check.unusable);
        return storage;
    }
    storage.limits = core::SiteDataRatiosForFolders(settings.dataFolder, settings.cacheFolder);
    return storage;
}

}  // namespace browser
