#pragma once

#include "forms/GObjectPtr.h"
#include "forms/OneShot.h"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace browser {

// The last guard of the disk's reserve: the engine's limits hold each site
// to its share and evict the sites no page uses, but a page can take more
// through frames from many sites at once, and other programs fill disks
// too. Once a second it looks at the free space of the disks under the
// engine's folders (a statvfs each, microseconds); while one has less than
// a download's reserve free (core::DownloadReserve), what sites stored is
// removed (their databases, caches, local storage and service workers;
// cookies stay), so that the channel file and the placement can always be
// written: on a full disk the web's data goes first.
class SiteDataWatch {
public:
    SiteDataWatch(WebKitWebsiteDataManager* manager, std::vector<std::string> folders);
    SiteDataWatch(const SiteDataWatch&) = delete;
    SiteDataWatch& operator=(const SiteDataWatch&) = delete;

private:
    void Look();

    forms::GObjectPtr<WebKitWebsiteDataManager> manager_;
    std::vector<std::string> folders_;
    forms::OneShot next_;
};

}  // namespace browser
