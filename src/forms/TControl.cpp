#include "forms/TControl.h"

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

void TControl::SetBounds(int left, int top, int width, int height)
{
    const TBounds bounds{left, top, width, height};
    if (bounds == bounds_) return;
    bounds_ = bounds;
    if (attached_) parent_.Place(*attached_, bounds_);
}

}  // namespace forms
