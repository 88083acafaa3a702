#pragma once

#include "forms/Connection.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>

namespace browser {

// The Tab key through the page as through the window's other controls: Tab
// from the control before the pane puts the focus on the page's first
// element, Shift+Tab from the control after it on the page's last one (on
// the page itself when it has none); Tab from the last element goes on to
// the control after the pane, Shift+Tab from the first back to the one
// before it.
//
// Left to itself, the engine makes the page a stop of its own before its
// elements, and when the page gives the focus back to the window it hands
// the window the same key once more (it reports the key as unused), which
// moves the focus one control further.
class PageTabStops {
public:
    explicit PageTabStops(WebKitWebView* view);
    ~PageTabStops();
    PageTabStops(const PageTabStops&) = delete;
    PageTabStops& operator=(const PageTabStops&) = delete;

private:
    // The view's "focus": the window moves the focus into it or out of it.
    gboolean Focus(GtkDirectionType direction);
    gboolean KeyPressed(GdkEventKey* key);
    // The window's keys, the engine's hand-back among them.
    bool WindowKeyPressed(GdkEventKey* key);
    void WatchWindow();

    // A Tab the page was given, to know it when the engine hands it back;
    // `entering` when the pane gave it to take the focus in. The page may
    // answer after later keys, so a few are kept; one the page used never
    // comes back, and is pushed out by later ones.
    struct GivenTab {
        guint32 time;
        guint keyval;
        guint state;
        guint16 keycode;
        bool entering;
        unsigned departures;  // departures_ when it was given
    };
    void Remember(const GivenTab& tab);
    std::deque<GivenTab> given_;
    // How many times the focus has left the view by Tab.
    unsigned departures_ = 0;
    bool handingBack_ = false;

    GtkWidget* view_;
    GtkWidget* window_ = nullptr;  // whose keys are watched
    // Last, so that they end first.
    forms::Connection windowKeys_;
    forms::Connection focus_;
    forms::Connection keys_;
};

}  // namespace browser
