#pragma once

#include "forms/TControl.h"

#include <gtkmm/frame.h>

namespace forms {

// A raised panel that holds controls of its own at pixel bounds.
class TPanel : public TControl {
public:
    TPanel(PixelFixed& parent, const TBounds& bounds, int tabOrder);
    Gtk::Widget& Widget() override { return frame_; }
    PixelFixed& Client() { return client_; }

private:
    Gtk::Frame frame_;
    PixelFixed client_;
};

}  // namespace forms
