#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <initializer_list>

namespace browser {

// Takes out of the page's context menu the items that would do nothing or
// what a page may not: opening a link, picture or medium works only for a
// web address (the engine refuses a page's top-level data: or local
// address, and the pane opens only web addresses in place of a new
// window), saving one only for what a download may come from.
class ContextMenuTrim : public PageWatcher {
public:
    ContextMenuTrim() = default;
    ContextMenuTrim(const ContextMenuTrim&) = delete;
    ContextMenuTrim& operator=(const ContextMenuTrim&) = delete;

private:
    bool ContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit) override;
};

}  // namespace browser
