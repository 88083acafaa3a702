#include "browser/MemoryCeiling.h"

#include "browser/EngineProcesses.h"
#include "forms/Dispatch.h"
#include "forms/Messages.h"
#include "forms/OneShot.h"

#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace browser {
namespace {

// A view learns of its process's end a moment after the kill.
constexpr std::chrono::seconds kEndReportedWithin{10};

bool ShowsPage(WebKitWebView* view)
{
    const gchar* uri = webkit_web_view_get_uri(view);
    return uri && *uri && g_strcmp0(uri, "about:blank") != 0;
}

}  // namespace

// The one watch over the engine's processes, which all views share.
class MemoryCeiling::Watch {
public:
    static Watch& Get()
    {
        static Watch watch;
        return watch;
    }

    // `view` shows a page now, or something blank.
    void Shows(MemoryCeiling* view, bool page)
    {
        if (page)
            showing_.insert(view);
        else
            showing_.erase(view);
        if (showing_.empty()) return Stop();
        // A navigation may have moved the view to another process.
        processes_ = finder_.Find();
        Look();
    }

    // The first look at the machine's processes is the long one: taken when
    // the program has nothing else to do, not in a channel switch.
    void Prepare()
    {
        if (prepared_) return;
        prepared_ = true;
        prepare_.Later([this] { finder_.Find(); }, Glib::PRIORITY_LOW);
    }

    void Gone(MemoryCeiling* view)
    {
        showing_.erase(view);
        if (showing_.empty()) Stop();
    }

    bool Running() const { return timer_.Pending(); }

    bool TakeEnd()
    {
        const bool recent = ended_ && std::chrono::steady_clock::now() - *ended_ < kEndReportedWithin;
        ended_.reset();
        return recent;
    }

private:
    void Stop()
    {
        timer_.Cancel();
        processes_.clear();
    }

    void Look()
    {
        timer_.Cancel();
        // The views share one web context and its limit; were they ever
        // made with two, the lower one would hold.
        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
        for (const MemoryCeiling* view : showing_) limit = std::min(limit, view->limitMiB_);
        std::uint64_t headroom = std::numeric_limits<std::uint64_t>::max();
        bool networkEnded = false;
        std::erase_if(processes_, [&](const EngineProcess& process) {
            const std::optional<std::uint64_t> resident = process.ResidentMiB();
            if (!resident) return true;
            if (*resident > limit) {
                process.End();
                if (process.What() == EngineProcess::Kind::Web)
                    ended_ = std::chrono::steady_clock::now();
                else
                    networkEnded = true;
                return true;
            }
            headroom = std::min(headroom, limit + MemoryCeiling::kMarginMiB - *resident);
            return false;
        });
        // The process of the next page is found when it shows.
        if (!processes_.empty()) {
            const std::uint64_t due = headroom * 1000 / MemoryCeiling::kFastestGrowthMiBPerSecond;
            timer_.After(std::chrono::milliseconds(std::max<std::uint64_t>(due, 1)), [this] { Look(); });
        }
        // The engine starts a new network process and tells no view: every
        // page on show lost its connections and its Blobs, and one of them
        // took the memory. Told last: a view may come back here at once.
        if (networkEnded)
            for (MemoryCeiling* view : std::set<MemoryCeiling*>(showing_))
                if (showing_.contains(view)) view->NetworkEnded();
    }

    std::set<MemoryCeiling*> showing_;
    bool prepared_ = false;
    EngineProcessFinder finder_;
    std::vector<EngineProcess> processes_;
    forms::OneShot prepare_;
    forms::OneShot timer_;
    std::optional<std::chrono::steady_clock::time_point> ended_;
};

WebKitMemoryPressureSettings* NewMemoryPressureSettings(std::uint64_t limitMiB)
{
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, static_cast<guint>(limitMiB));
    // Each threshold must stay above the one below it at every step, and the
    // defaults are lower: set from the top down. The poll interval stays the
    // engine's: each check reads the process's whole memory map, which at
    // one a second was most of the program's cost at rest.
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
    return settings;
}

MemoryCeiling::MemoryCeiling(WebKitWebView* view, std::uint64_t limitMiB, ShowError showError)
    : view_(view), limitMiB_(limitMiB), showError_(std::move(showError))
{
    Watch::Get().Prepare();
}

MemoryCeiling::~MemoryCeiling() { Watch::Get().Gone(this); }

bool MemoryCeiling::EndedForMemory() { return Watch::Get().TakeEnd(); }

bool MemoryCeiling::Watching() { return Watch::Get().Running(); }

void MemoryCeiling::NetworkEnded()
{
    const gchar* uri = webkit_web_view_get_uri(view_);
    const std::string address = uri ? uri : "";
    // Its web process goes too: a page that holds it would fill the new
    // network process next, and a load it starts soon after the end may
    // still go to the one that is gone and fail.
    webkit_web_view_terminate_web_process(view_);
    showError_(address, forms::messages::PageOutOfMemory());
}

void MemoryCeiling::LoadChanged(WebKitLoadEvent event)
{
    if (event == WEBKIT_LOAD_COMMITTED) Watch::Get().Shows(this, ShowsPage(view_));
}

}  // namespace browser
