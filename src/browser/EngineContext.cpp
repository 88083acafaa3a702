#include "browser/EngineContext.h"

#include "browser/EngineStorage.h"
#include "browser/MemoryCeiling.h"
#include "browser/SiteDataWatch.h"
#include "browser/StreamPlayback.h"
#include "forms/Application.h"
#include "forms/Exceptions.h"

#include <utility>

namespace browser {
namespace {

// A path under a file: no folder can be made there.
constexpr const char* kNoFolder = "/dev/null";

WebKitWebContext* NewWebContext(const EngineSettings& settings, const EngineStorage& storage)
{
    const std::string& data = settings.dataFolder;
    const std::string& cache = settings.cacheFolder;
    // The disk cache notes each page's subresources and, from a page's third
    // visit on, fetches those it saw twice before the page asks, making the
    // page's own request wait for that fetch to end. A radio's stream never
    // ends: its player would wait for ever, and the fetch, which belongs to
    // no page, would go on after the channel has changed. What the web
    // processes load from the program (src/webprocess) keeps the media
    // player's requests out of those notes. Without it, no disk cache: the
    // engine has no switch for the cache's speculative loads alone, nor for
    // the cache itself; its folder (deprecated, still honoured) then names
    // one that cannot be made, and the engine goes on without one.
    const bool diskCache = !settings.webProcessFolder.empty();
    const std::string diskCacheFolder = diskCache ? cache + "/WebKitCache" : kNoFolder;
    // What the web stores is held within the room the disk has above its
    // reserve (EngineStorage); folders that cannot hold it leave it in memory.
    const double originRatio = storage.limits ? storage.limits->origin : -1;
    const double totalRatio = storage.limits ? storage.limits->total : -1;
    const forms::GObjectPtr<WebKitWebsiteDataManager> manager(
        storage.persistent ? webkit_website_data_manager_new(
                                 "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
                                 "disk-cache-directory", diskCacheFolder.c_str(), "origin-storage-ratio",
                                 originRatio, "total-storage-ratio", totalRatio, nullptr)
                           : webkit_website_data_manager_new_ephemeral());
    // A site embedded in others gets no cookies of its own there.
    webkit_website_data_manager_set_itp_enabled(manager.get(), TRUE);
    const std::string cookies = data + "/cookies.sqlite";
    if (storage.persistent)
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitMemoryPressureSettings* memory = NewMemoryPressureSettings(settings.memoryLimitMiB);
    auto* created =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                        "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    // Keeps fewer pages and resources in memory than a tabbed browser's
    // default: a channel's page is rarely gone back to. It keeps the
    // back-forward cache, which sets the page being left aside instead of
    // tearing it down inside the channel switch (the model without a disk
    // cache has none).
    webkit_web_context_set_cache_model(created, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // Both must precede the first web process; the sandbox lets it read the
    // folder.
    webkit_web_context_set_sandbox_enabled(created, TRUE);
    if (diskCache)
        webkit_web_context_set_web_extensions_directory(created, settings.webProcessFolder.c_str());
    return created;
}

}  // namespace

EngineContext::EngineContext(EngineSettings settings) : settings_(std::move(settings)) {}

EngineContext::~EngineContext() = default;

WebKitWebContext* EngineContext::WebContextMadeNow()
{
    if (context_) return context_.get();
    EnableStreamPlayback();  // before the context starts its first web process
    const EngineStorage storage = PrepareEngineStorage(settings_);
    context_.reset(NewWebContext(settings_, storage));
    if (storage.persistent)
        siteData_ =
            std::make_unique<SiteDataWatch>(webkit_web_context_get_website_data_manager(context_.get()),
                                            std::vector{settings_.dataFolder, settings_.cacheFolder});
    // Told once the engine's start is over, not inside it.
    if (!storage.notice.empty())
        notice_.Later([text = storage.notice] { forms::Application->ShowException(forms::Exception(text)); });
    return context_.get();
}

std::string EngineContext::ContentFilterStore() const { return settings_.cacheFolder + "/content-filters"; }

}  // namespace browser
