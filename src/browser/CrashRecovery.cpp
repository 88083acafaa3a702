#include "browser/CrashRecovery.h"

#include "browser/MemoryCeiling.h"
#include "forms/Messages.h"

namespace browser {

CrashRecovery::CrashRecovery(WebKitWebView* view, HungPageGuard& guard, ShowError showError)
    : view_(view), guard_(guard), showError_(std::move(showError))
{
}

void CrashRecovery::Terminated(WebKitWebProcessTerminationReason reason)
{
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    // The memory ceiling kills from outside, which the engine sees as a crash.
    if (reason == WEBKIT_WEB_PROCESS_CRASHED && MemoryCeiling::EndedForMemory())
        reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    // Where the user was going, rather than where the page was; unless going
    // there is what ends the process.
    switch (guard_.ResumePending()) {
    case HungPageGuard::Resumed::Yes:
        return;
    case HungPageGuard::Resumed::DiedAgain: {
        const gchar* uri = webkit_web_view_get_uri(view_);
        showError_(uri ? uri : "", forms::messages::PageEndsOnEachAnswer());
        return;
    }
    case HungPageGuard::Resumed::NothingHeld:
        break;
    }
    // Measured from the page's return, not from the first death, so that a
    // slow reload does not count against it.
    const bool again =
        reloading_ || (cameBack_ && std::chrono::steady_clock::now() - *cameBack_ < kAgainWithin);
    cameBack_.reset();
    // A page past the memory limit would only grow again: not reloaded.
    if (again || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        reloading_ = false;
        const gchar* uri = webkit_web_view_get_uri(view_);
        showError_(uri ? uri : "", reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                       ? forms::messages::PageOutOfMemory()
                                       : forms::messages::PageCrashed());
        return;
    }
    reloading_ = true;
    webkit_web_view_reload(view_);
}

void CrashRecovery::ViewerNavigates()
{
    reloading_ = false;
    cameBack_.reset();
}

void CrashRecovery::LoadChanged(WebKitLoadEvent event)
{
    if (event != WEBKIT_LOAD_FINISHED || !reloading_) return;
    reloading_ = false;
    cameBack_ = std::chrono::steady_clock::now();
}

}  // namespace browser
