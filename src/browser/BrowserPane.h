#pragma once

#include "forms/TControl.h"

#include <functional>
#include <memory>
#include <string>

namespace browser {

// The browser pane: what the program asks of a web browser component.
class BrowserPane : public forms::TControl {
public:
    using forms::TControl::TControl;

    // Loads the address; an empty string stands for a null address.
    virtual void Navigate(const std::u16string& url) = 0;
    // Loads a channel's address: as Navigate, but a channel is tuned, not
    // asked to save a file; what it leads to is shown or said, never saved.
    virtual void Tune(const std::u16string& url) { Navigate(url); }
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    // The address of the page on show. Throws forms::EOleError on failure,
    // and when the pane has no page at all (no engine yet, or none).
    virtual std::u16string LocationURL() = 0;

    // Raised after a navigation, history step or refresh has ended.
    forms::TNotifyEvent OnDownloadComplete;
    // Raised when the page shows one of its elements full screen, before the
    // window goes full screen, and when that ends (the user's Esc, the
    // page, a navigation).
    forms::TNotifyEvent OnEnterFullScreen;
    forms::TNotifyEvent OnLeaveFullScreen;
};

using BrowserPaneFactory = std::function<std::unique_ptr<BrowserPane>(
    forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder)>;

}  // namespace browser
