#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <string>

namespace browser {

// The program's own page shown in place of a load that failed. Asked for,
// its load's start is no page the viewer asked for; once started, it is
// the page on show until the next load starts, and the failed address is
// the one the viewer is shown. Told of the load's start before the pane.
class ProgramErrorPage : public PageWatcher {
public:
    explicit ProgramErrorPage(WebKitWebView* view) : view_(view) {}

    // Loads the page for `address`, saying `reason`, in place of the
    // engine's page (the engine's own error page, or the page that failed).
    void Show(const std::string& address, const std::string& reason);
    // Loads another page of the program's own, `html`, for `address` the
    // same way (a stream's or a playlist's player).
    void ShowOwn(const std::string& address, const std::string& html);
    // Asked for, and its load has not started: the failed load's own end is
    // then no page of its own.
    bool Requested() const { return requested_; }
    // The address that failed while its page is asked for or on show; empty
    // otherwise.
    const std::string& FailedAddress() const { return failedAddress_; }

private:
    void LoadChanged(WebKitLoadEvent event) override;

    WebKitWebView* view_;
    bool requested_ = false;
    std::string failedAddress_;
};

}  // namespace browser
