#pragma once

#include <gtkmm/widget.h>

namespace forms {

// The look every window shares: the designed face with fallbacks, 12-pixel
// text, and no theme minimum sizes or padding, so that controls keep their
// designed pixel sizes (a 25 x 17 button stays 25 x 17).
void InstallStyle();

// A control's own font height in pixels, as the design gives it.
void SetFontHeight(Gtk::Widget& widget, int pixels);

}  // namespace forms
