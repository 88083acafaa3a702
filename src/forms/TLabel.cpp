/*
 * Draws its caption from the top left corner of its bounds.
 */
#include "forms/TLabel.h"

namespace forms {

TLabel::TLabel(PixelFixed& parent, const TBounds& bounds, const std::string& caption)
    : TControl(parent, bounds), label_(caption)
{
    label_.set_xalign(0);
    label_.set_yalign(0);
    Attach();
}

}  // namespace forms
