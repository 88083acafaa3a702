#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

namespace browser {

// The engine's own part of the memory limit, for the web context
// (EngineContext): each web process may use `limitMiB`; the engine tries to
// give its memory back from half of that on, and harder from three
// quarters. The caller frees them. The engine checks at its own unhurried
// pace (its check reads the whole memory map of the process); MemoryCeiling
// keeps the limit in time.
WebKitMemoryPressureSettings* NewMemoryPressureSettings(std::uint64_t limitMiB);

// Holds the engine's processes to the limit (EngineSettings, from
// core::ProcessMemoryLimitMiB), each web process and the network process
// alike: a page fills the one with its script's data, the other with its
// Blobs and what its connections bring. A page past it is ended and the
// pane says the page used too much memory.
//
// The limit is kept from the program's side. The engine's own check runs
// on the web process's main thread, which a page's endless loop holds, so a
// page allocating in one loop outgrew it without end; the network process,
// which keeps every page's Blobs, has no check of the engine's at all. Here
// the watch reads each process's resident size (microseconds) and kills a
// process past the limit. A view then reports its web process's end as a
// crash, which EndedForMemory tells apart; of the network process's end the
// engine tells no view (it starts a new one for the next load), so the
// watch has each view that shows a page show the error page saying that it
// used too much memory.
//
// It watches only while some view shows a page: a blank view runs nothing,
// so then no timer runs. The next look comes before the fastest page could
// have grown from what was read to kMargin past the limit.
class MemoryCeiling : public PageWatcher {
public:
    using ShowError = std::function<void(const std::string& address, const std::string& reason)>;

    MemoryCeiling(WebKitWebView* view, std::uint64_t limitMiB, ShowError showError);
    ~MemoryCeiling();
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

    // How far past the limit a page may get before it is ended.
    static constexpr std::uint64_t kMarginMiB = 512;
    // The fastest a page was seen to take memory is well below this.
    static constexpr std::uint64_t kFastestGrowthMiBPerSecond = 4096;

    // Whether a web process was ended here for its memory within the last
    // few seconds; the first view to ask after that end gets true.
    static bool EndedForMemory();
    // Whether the watch is running (a timer is due).
    static bool Watching();

private:
    class Watch;

    void LoadChanged(WebKitLoadEvent event) override;
    // The network process was ended while this view showed a page.
    void NetworkEnded();

    WebKitWebView* view_;
    std::uint64_t limitMiB_;
    ShowError showError_;
};

}  // namespace browser
