/*
 * Sweeps a folder for files that an earlier run left behind. RemoveLeftOvers does the work for
 * both callers, which supply only the name test; type and age are checked here for each accepted
 * name. The age limit defaults to the start time recorded at load.
 */
#include "core/LeftOverFiles.h"

#include "core/AtomicFile.h"
#include "core/ChannelFile.h"
#include "core/DownloadFile.h"
#include "core/Placement.h"

#include <glib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace core {
namespace {

// Taken as the program is loaded, before main runs.
const std::int64_t runStart = g_get_real_time();

std::int64_t ChangedAt(const struct stat& st)
{
    // In microseconds, the unit of g_get_real_time, so the two can be compared.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * G_USEC_PER_SEC + st.st_mtim.tv_nsec / 1000;
}

}  // namespace

std::int64_t RunStartTime() { return runStart; }

int RemoveLeftOvers(const std::string& folder, const std::function<bool(std::string_view)>& isLeftOver,
                    std::int64_t before)
{
    DIR* const dir = opendir(folder.c_str());
    if (!dir) return 0;
    // Checks and removals go through the open folder's descriptor, so they act on the folder being
    // listed even if its path changes.
    const int fd = dirfd(dir);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!isLeftOver(entry->d_name)) continue;
        // A link, a folder or a file of this run is not the writer's leftover.
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            ChangedAt(st) >= before)
            continue;
        if (unlinkat(fd, entry->d_name, 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

int RemoveLeftOverTemporaries(const std::string& folder, std::int64_t before)
{
    const std::string backup = std::string(kChannelFileName) + ".bak";
    return RemoveLeftOvers(
        folder,
        [&](std::string_view name) {
            return IsTemporaryNameOf(name, kChannelFileName) || IsTemporaryNameOf(name, backup) ||
                   IsTemporaryNameOf(name, kPlacementFileName);
        },
        before);
}

int RemoveLeftOverPartialDownloadsOnce(const std::string& folder, std::int64_t before)
{
    static std::set<std::string> looked;  // the GUI thread's alone
    // The folder is noted before the sweep, so one that could not be read is not tried again in
    // this run.
    if (!looked.insert(folder).second) return 0;
    return RemoveLeftOvers(folder, IsPartialDownloadName, before);
}

}  // namespace core
