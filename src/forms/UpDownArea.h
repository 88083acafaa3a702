#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/drawingarea.h>

namespace forms {

class TUpDown;

// The drawing area of a TUpDown. Its two arrows are drawn, not widgets, so a
// screen reader meets the control as one spin button: the control's name,
// the position as its value from Min to Max (setting it moves the position
// there as a step does), and two actions, a step up and a step down, named
// by the control.
class UpDownArea : public Glib::ExtraClassInit, public Gtk::DrawingArea {
public:
    explicit UpDownArea(TUpDown& owner);
    // Tells screen readers that the position changed.
    void NotifyValueChanged();
};

}  // namespace forms
