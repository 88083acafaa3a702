/*
 * Builds a bar with one fixed-width panel and moves it whenever Dock is given a client size,
 * keeping its height.
 */
#include "forms/TStatusBar.h"

#include "core/Saturated.h"

namespace forms {

TStatusBar::TStatusBar(PixelFixed& parent, const TBounds& bounds, int panelWidth) : TControl(parent, bounds)
{
    box_.get_style_context()->add_class("korvane-statusbar");
    panel_.get_style_context()->add_class("korvane-statuspanel");
    panel_.set_size_request(panelWidth, -1);
    box_.pack_start(panel_, Gtk::PACK_SHRINK);
    panel_.show();
    Attach();
}

void TStatusBar::Dock(int clientWidth, int clientHeight)
{
    const int height = Bounds().Height;
    // A client height of 300 and a bar of 19 give a top of 281.
    SetBounds(0, core::Saturated(std::int64_t{clientHeight} - height), clientWidth, height);
}

}  // namespace forms
