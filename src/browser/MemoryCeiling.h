#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

namespace browser {

// How much memory each of the engine's processes may use before it is
// ended: a quarter of the machine's memory, at least 512 MiB and at most
// 3 GiB, for each web process and for the network process alike (a page
// fills the one with its script's data, the other with its Blobs and what
// its connections bring). A page past it is ended and the pane says the page
// used too much memory. The engine tries to give a web process's memory back
// from half of the limit on, and harder from three quarters.
std::uint64_t ProcessMemoryLimitMiB();

// Sets the limit (0: the rule above again); for tests. The watch takes it
// at once; the engine's own part for web processes only before the first
// pane makes its engine, which all panes share.
void SetProcessMemoryLimitMiB(std::uint64_t megabytes);

// The settings for the shared web context; the caller frees them. The
// engine checks at its own unhurried pace (its check reads the whole memory
// map of the process); MemoryCeiling keeps the limit in time.
WebKitMemoryPressureSettings* NewMemoryPressureSettings();

// Holds the engine's processes to the limit from the program's side. The
// engine's own check runs on the web process's main thread, which a page's
// endless loop holds, so a page allocating in one loop outgrew it without
// end; the network process, which keeps every page's Blobs, has no check of
// the engine's at all. Here the watch reads each process's resident size
// (microseconds) and kills a process past the limit. A view then reports
// its web process's end as a crash, which EndedForMemory tells apart; of the
// network process's end the engine tells no view (it starts a new one for
// the next load), so the watch has each view that shows a page show the
// error page saying that it used too much memory.
//
// It watches only while some view shows a page: a blank view runs nothing,
// so then no timer runs. The next look comes before the fastest page could
// have grown from what was read to kMargin past the limit.
class MemoryCeiling : public PageWatcher {
public:
    using ShowError = std::function<void(const std::string& address, const std::string& reason)>;

    MemoryCeiling(WebKitWebView* view, ShowError showError);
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
    ShowError showError_;
};

}  // namespace browser
