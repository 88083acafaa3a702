#include "app/EngineEnvironment.h"

#include "browser/EngineModule.h"
#include "core/GLibPtr.h"
#include "core/MemoryLimit.h"

#include <glib.h>

namespace {

std::string ProgramFolderIn(const gchar* base)
{
    const core::GCharPtr path(g_build_filename(base, "korvane", nullptr));
    return path.get();
}

}  // namespace

browser::EngineSettings EngineSettingsFromEnvironment()
{
    browser::EngineSettings settings;
    settings.dataFolder = ProgramFolderIn(g_get_user_data_dir());
    settings.cacheFolder = ProgramFolderIn(g_get_user_cache_dir());
    settings.webProcessFolder = browser::WebProcessFolder(browser::ProgramFile());
    settings.memoryLimitMiB = core::ProcessMemoryLimitMiB(core::MachineMemoryMiB());
    // The download folder and the reserve are found when a download starts
    // (the empty place): the folder is made only then.
    settings.downloads = {};
    return settings;
}
