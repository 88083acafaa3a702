#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "forms/Connection.h"
#include "forms/OneShot.h"

#include <string>

namespace browser {

// A short line of news over the bottom of the pane (a download saved, or
// why it failed). It never takes the focus or asks anything; it goes by
// itself after a while, or at a click.
class PaneNotice {
public:
    explicit PaneNotice(Gtk::Overlay& overlay);
    ~PaneNotice();
    PaneNotice(const PaneNotice&) = delete;
    PaneNotice& operator=(const PaneNotice&) = delete;

    void Show(const std::string& text);
    void Hide();
    // What it says now; empty while hidden.
    std::string Text() const;

private:
    bool Clicked(GdkEventButton* event);

    Gtk::EventBox box_;
    Gtk::Label label_;
    forms::OneShot timeout_;
    forms::Connection clicked_;  // last, so that it ends first
};

}  // namespace browser
