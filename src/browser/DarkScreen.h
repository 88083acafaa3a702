#pragma once

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

namespace browser {

// The black a television shows between channels: laid over the view from a
// tuned request until the next page commits, so that the page left is gone
// at once, however slow the next channel's server. It is only a picture: it
// takes no focus and no input (clicks pass through to the view), and holds
// nothing a screen reader reads (an empty box with no name). Its accessible
// is not asked for early: made with the pane, it held up the window's start.
class DarkScreen {
public:
    explicit DarkScreen(Gtk::Overlay& overlay);
    DarkScreen(const DarkScreen&) = delete;
    DarkScreen& operator=(const DarkScreen&) = delete;

    void Show();
    void Hide();
    bool Shown() const { return cover_.get_visible(); }

private:
    Gtk::Box cover_;
};

}  // namespace browser
