#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace browser {

// A navigation the user asked for: an address to load, a step back or
// forward, or a reload. Kept as data so that it can be carried out again,
// in a fresh web process, when the page's own one does not answer.
struct UserNavigation {
    enum class Kind { Load, Back, Forward, Reload };
    Kind kind;
    std::string uri;  // for Load, and for Reload the page on show
    // A channel's address (tuned, not asked for as "Go" asks): a file it
    // leads to is not the viewer's to save.
    bool tuned = false;

    // In a fresh web process a reload loads the address anew: the engine's
    // own reload there would show what it has kept of the page.
    enum class Process { Same, Fresh };
    void CarryOut(WebKitWebView* view, Process process) const;

    // The address it goes to in `view` (empty for a step with none there).
    std::string Destination(WebKitWebView* view) const;
};

}  // namespace browser
