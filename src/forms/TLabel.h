/*
 * A fixed caption at pixel bounds; it passes no tab order, so Attach leaves it out of the focus
 * chain.
 */
#pragma once

#include "forms/TControl.h"

#include <gtkmm/label.h>

#include <string>

namespace forms {

class TLabel : public TControl {
public:
    TLabel(PixelFixed& parent, const TBounds& bounds, const std::string& caption);
    Gtk::Widget& Widget() override { return label_; }
    std::string Caption() const { return label_.get_text(); }

private:
    Gtk::Label label_;
};

}  // namespace forms
