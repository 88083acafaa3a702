#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <functional>

namespace browser {

// A history step between entries of one document (a page's pushState or
// anchor, then back or forward) changes the address while the engine counts
// itself busy, and then ends with no load of its own. Once the engine is
// idle again, such a step is reported as a finished navigation.
class SameDocumentSteps : public PageWatcher {
public:
    SameDocumentSteps(WebKitWebView* view, std::function<void()> finished);
    SameDocumentSteps(const SameDocumentSteps&) = delete;
    SameDocumentSteps& operator=(const SameDocumentSteps&) = delete;

    // Carries out the viewer's request for an address. The engine names the
    // address at once, inside the request: that is no step of the page's,
    // even when the request then loads nothing (refused, or an error page).
    void Requesting(const std::function<void()>& request);

private:
    void LoadChanged(WebKitLoadEvent event) override;
    void UriChanged() override;
    void LoadingChanged() override;

    WebKitWebView* view_;
    std::function<void()> finished_;
    bool loading_ = false;  // a load of a document of its own
    bool stepped_ = false;  // the address moved while the engine was busy
    bool requesting_ = false;
};

}  // namespace browser
