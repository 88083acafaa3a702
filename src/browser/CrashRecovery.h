#pragma once

#include "browser/HungPageGuard.h"
#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace browser {

// Brings a page back when its web process dies (a crash, memory exhausted,
// killed from outside): the page is loaded once more by itself; if it dies
// again soon after, the program's own error page is shown instead of a
// loop. A page that used more memory than the engine allows shows that
// page at once. An end the program asked for itself (a hung page left behind) is no
// crash.
class CrashRecovery : public PageWatcher {
public:
    using ShowError = std::function<void(const std::string& address, const std::string& reason)>;

    CrashRecovery(WebKitWebView* view, HungPageGuard& guard, ShowError showError);
    CrashRecovery(const CrashRecovery&) = delete;
    CrashRecovery& operator=(const CrashRecovery&) = delete;

    // A death while the page is being loaded again, or within this time
    // after it came back, shows the error page.
    static constexpr std::chrono::seconds kAgainWithin{10};

    // The viewer has asked for a page: whatever comes next is not the page
    // this brought back, so its time to die again is over.
    void ViewerNavigates();

private:
    void Terminated(WebKitWebProcessTerminationReason reason) override;
    void LoadChanged(WebKitLoadEvent event) override;

    WebKitWebView* view_;
    HungPageGuard& guard_;
    ShowError showError_;
    bool reloading_ = false;  // the page is being loaded again after a death
    std::optional<std::chrono::steady_clock::time_point> cameBack_;
};

}  // namespace browser
