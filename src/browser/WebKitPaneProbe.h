#pragma once

#include "browser/WebKitPane.h"

#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <string>

namespace browser {

class DownloadSaver;

// What tests look at inside the web pane, and only they: the program never
// includes this header (scripts/lint holds to it). A getter that makes the
// engine's part when it is not there yet says so in its name.
class WebKitPaneProbe {
public:
    explicit WebKitPaneProbe(WebKitPane& pane) : pane_(pane) {}

    // The engine's view.
    WebKitWebView* ViewMadeNow() const { return pane_.ViewMadeNow(); }
    // The pane's downloads.
    DownloadSaver& DownloadsMadeNow() const { return pane_.DownloadsMadeNow(); }
    // The notice over the pane, empty while none shows.
    std::string Notice() const { return pane_.Notice(); }
    // Whether a page's drop-down list is open.
    bool OptionMenuShown() const { return pane_.OptionMenuShown(); }
    // A navigation asked for that the engine has not yet taken up.
    bool NavigationPending() const { return pane_.NavigationPending(); }
    // Whether the dark between channels covers the view.
    bool Dark() const { return pane_.Dark(); }
    // The drop-down list's own window (shown or not), once the engine is there.
    const Gtk::Widget* OptionList() const { return pane_.OptionList(); }

private:
    WebKitPane& pane_;
};

}  // namespace browser
