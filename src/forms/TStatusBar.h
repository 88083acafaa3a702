#pragma once

#include "forms/TControl.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace forms {

// A status bar docked to the bottom of its form at full width; the form keeps
// it there. It shows one empty panel of the given width.
class TStatusBar : public TControl {
public:
    TStatusBar(PixelFixed& parent, const TBounds& bounds, int panelWidth);
    Gtk::Widget& Widget() override { return box_; }
    // Keeps the bar along the bottom of a client area of this size.
    void Dock(int clientWidth, int clientHeight);

private:
    Gtk::Box box_;
    Gtk::Label panel_;
};

}  // namespace forms
