#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

namespace browser {

// How much memory a web process may use before it is ended: a quarter of
// the machine's memory, at least 512 MiB and at most 3 GiB. A page past it
// is ended and the pane says the page used too much memory. The engine
// tries to give memory back from half of the limit on, and harder from
// three quarters.
std::uint64_t WebProcessMemoryLimitMiB();

// Sets the limit for web processes of panes made from now on (0: the rule
// above again). Takes effect only before the first pane makes its engine,
// which all panes share; for tests.
void SetWebProcessMemoryLimitMiB(std::uint64_t megabytes);

// The settings for the shared web context; the caller frees them. The
// engine checks at its own unhurried pace (its check reads the whole memory
// map of the process); MemoryCeiling keeps the limit in time.
WebKitMemoryPressureSettings* NewMemoryPressureSettings();

// Holds the web processes to the limit from the program's side. The
// engine's own check runs on the web process's main thread, which a page's
// endless loop holds, so a page allocating in one loop outgrew it without
// end. Here the watch reads each web process's resident size (microseconds)
// and kills a process past the limit; the view then reports a crash, which
// EndedForMemory tells apart.
//
// It watches only while some view shows a page: a blank view runs nothing,
// so then no timer runs. The next look comes before the fastest page could
// have grown from what was read to kMargin past the limit.
class MemoryCeiling {
public:
    explicit MemoryCeiling(WebKitWebView* view);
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
    void LoadChanged(WebKitLoadEvent event);

    WebKitWebView* view_;
};

}  // namespace browser
