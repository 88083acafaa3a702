#pragma once

#include "forms/Connection.h"
#include "forms/TControl.h"

#include <gtkmm/button.h>

#include <string>

namespace forms {

class TButton : public TControl {
public:
    TButton(PixelFixed& parent, const TBounds& bounds, const std::string& caption, int tabOrder);
    Gtk::Widget& Widget() override { return button_; }
    std::string Caption() const { return button_.get_label(); }

    // What a person's click does: the OnClick handler through the dispatch point.
    void Click() { button_.clicked(); }
    TNotifyEvent OnClick;

private:
    void Clicked();
    Gtk::Button button_;
    Connection clicked_;
};

}  // namespace forms
