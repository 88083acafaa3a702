#include "browser/CrashRecovery.h"

#include "forms/Messages.h"
#include "forms/Signal.h"

namespace browser {

CrashRecovery::CrashRecovery(WebKitWebView* view, HungPageGuard& guard, ShowError showError)
    : view_(view), guard_(guard), showError_(std::move(showError))
{
    forms::ConnectSignal<&CrashRecovery::Terminated>(view_, "web-process-terminated", this);
}

CrashRecovery::~CrashRecovery() { g_signal_handlers_disconnect_by_data(view_, this); }

void CrashRecovery::Terminated(WebKitWebProcessTerminationReason reason)
{
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    // Where the user was going, rather than where the page was.
    if (guard_.ResumePending()) return;
    const auto now = std::chrono::steady_clock::now();
    if (lastCrash_ && now - *lastCrash_ < kAgainWithin) {
        lastCrash_.reset();
        const gchar* uri = webkit_web_view_get_uri(view_);
        showError_(uri ? uri : "", reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                       ? forms::messages::PageOutOfMemory()
                                       : forms::messages::PageCrashed());
        return;
    }
    lastCrash_ = now;
    webkit_web_view_reload(view_);
}

}  // namespace browser
