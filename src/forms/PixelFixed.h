#pragma once

#include "forms/TObject.h"

#include <gtkmm/fixed.h>

#include <map>
#include <vector>

namespace forms {

// A client area that puts each child at exactly its bounds in pixels and asks
// for no size of its own, so the window can be sized freely as the design
// allows. Children whose bounds are empty or negative in size are not shown.
class PixelFixed : public Gtk::Fixed {
public:
    PixelFixed();
    void Place(Gtk::Widget& child, const TBounds& bounds);
    // The keyboard focus moves through the children in this order.
    void SetTabOrder(Gtk::Widget& child, int tabOrder);

protected:
    void on_size_allocate(Gtk::Allocation& allocation) override;
    // A child leaves when its widget is destroyed.
    void on_remove(Gtk::Widget* child) override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;

private:
    void UpdateFocusChain();

    std::map<Gtk::Widget*, TBounds> bounds_;
    std::vector<std::pair<int, Gtk::Widget*>> tabOrder_;
};

}  // namespace forms
