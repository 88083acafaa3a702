#include "browser/SiteDataWatch.h"

#include "core/DownloadFile.h"

#include <chrono>
#include <utility>

namespace browser {
namespace {

constexpr std::chrono::milliseconds kInterval{1000};

// What sites store of their own accord; cookies and the engine's cache of
// security rules (HSTS) are not among it.
constexpr auto kSiteStorage = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_DOM_CACHE |
    WEBKIT_WEBSITE_DATA_LOCAL_STORAGE | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS);

bool BelowReserve(const std::string& folder)
{
    const std::optional<core::DiskSpace> space = core::DiskSpaceOf(folder);
    return space && space->free < core::DownloadReserve(space->total);
}

}  // namespace

SiteDataWatch::SiteDataWatch(WebKitWebsiteDataManager* manager, std::vector<std::string> folders)
    : manager_(WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(manager))), folders_(std::move(folders))
{
    next_.After(kInterval, [this] { Look(); });
}

void SiteDataWatch::Look()
{
    for (const std::string& folder : folders_) {
        if (!BelowReserve(folder)) continue;
        // All of it: the engine removes none by the time it was stored (a
        // time span finds nothing of a database in use). No answer is
        // awaited: the next look sees what it freed.
        webkit_website_data_manager_clear(manager_.get(), kSiteStorage, 0, nullptr, nullptr, nullptr);
        break;
    }
    next_.After(kInterval, [this] { Look(); });
}

}  // namespace browser
