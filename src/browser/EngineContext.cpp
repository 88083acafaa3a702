#include "browser/EngineContext.h"

#include "browser/MemoryCeiling.h"
#include "browser/StreamPlayback.h"

#include <glib/gstdio.h>

#include <utility>

namespace browser {
namespace {

// A path under a file: no folder can be made there.
constexpr const char* kNoFolder = "/dev/null";

// `folder` exists with mode 0700, an older one tightened to it (the engine
// makes its folders with the process's umask).
void KeepPrivate(const std::string& folder)
{
    g_mkdir_with_parents(folder.c_str(), 0700);
    g_chmod(folder.c_str(), 0700);
}

WebKitWebContext* NewWebContext(const EngineSettings& settings)
{
    const std::string& data = settings.dataFolder;
    const std::string& cache = settings.cacheFolder;
    // They hold the addresses visited: the user's alone.
    for (const std::string& folder : {data, cache}) KeepPrivate(folder);
    // No disk cache, and with it none of the engine's speculative loads:
    // from a page's second visit on, the network process fetches what the
    // page loaded before as soon as the page is asked for, and hands it to
    // the page when that fetch ends. An endless stream (a radio) never
    // ends: the page's player waits on it for ever, and the fetch, which
    // belongs to no page, goes on after the channel has changed. The engine
    // has no switch for the disk cache alone; its folder (deprecated, still
    // honoured) names one that cannot be made, and the engine goes on
    // without a disk cache.
    const forms::GObjectPtr<WebKitWebsiteDataManager> manager(
        webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                        cache.c_str(), "disk-cache-directory", kNoFolder, nullptr));
    // A site embedded in others gets no cookies of its own there.
    webkit_website_data_manager_set_itp_enabled(manager.get(), TRUE);
    const std::string cookies = data + "/cookies.sqlite";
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
    // Must precede the first web process.
    webkit_web_context_set_sandbox_enabled(created, TRUE);
    return created;
}

}  // namespace

EngineContext::EngineContext(EngineSettings settings) : settings_(std::move(settings)) {}

WebKitWebContext* EngineContext::WebContextMadeNow()
{
    if (!context_) {
        EnableStreamPlayback();  // before the context starts its first web process
        context_.reset(NewWebContext(settings_));
    }
    return context_.get();
}

std::string EngineContext::ContentFilterStore() const { return settings_.cacheFolder + "/content-filters"; }

}  // namespace browser
