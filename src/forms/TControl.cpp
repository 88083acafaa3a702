/*
 * Ties a control's stored bounds to its widget's place in the parent. Widget() is virtual, so the
 * base constructor cannot reach the derived widget and placing waits for Attach. Before that, and
 * after Detach, SetBounds only records the numbers.
 */
#include "forms/TControl.h"

#include <gtk/gtk.h>

#include <utility>

namespace forms {

TControl::TControl(PixelFixed& parent, const TBounds& bounds, int tabOrder)
    : parent_(parent), bounds_(bounds), tabOrder_(tabOrder)
{
}

void TControl::Attach()
{
    attached_ = &Widget();
    parent_.Place(*attached_, bounds_);
    if (tabOrder_ >= 0) parent_.SetTabOrder(*attached_, tabOrder_);
    attached_->show();
}

void TControl::Detach()
{
    if (!attached_) return;
    // Cleared before the removal, so a second Detach returns early.
    parent_.remove(*std::exchange(attached_, nullptr));
}

void TControl::SetAccessibleName(const std::string& name)
{
    atk_object_set_name(gtk_widget_get_accessible(Widget().gobj()), name.c_str());
}

void TControl::SetAccessibleDescription(const std::string& description)
{
    atk_object_set_description(gtk_widget_get_accessible(Widget().gobj()), description.c_str());
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    const TBounds bounds{left, top, width, height};
    if (bounds == bounds_) return;
    bounds_ = bounds;
    if (attached_) parent_.Place(*attached_, bounds_);
}

}  // namespace forms
