/*
 * Nests a second pixel-placed area inside a raised frame, itself placed by the parent.
 */
#include "forms/TPanel.h"

namespace forms {

TPanel::TPanel(PixelFixed& parent, const TBounds& bounds, int tabOrder) : TControl(parent, bounds, tabOrder)
{
    frame_.set_shadow_type(Gtk::SHADOW_OUT);
    frame_.add(client_);
    client_.show();
    Attach();
}

}  // namespace forms
