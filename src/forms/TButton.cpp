#include "forms/TButton.h"

#include "forms/Dispatch.h"

namespace forms {

TButton::TButton(PixelFixed& parent, const TBounds& bounds, const std::string& caption, int tabOrder)
    : TControl(parent, bounds, tabOrder), button_(caption)
{
    button_.set_focus_on_click(true);
    button_.signal_clicked().connect([this] {
        Dispatch([this] {
            if (OnClick) OnClick(this);
        });
    });
    Attach();
}

}  // namespace forms
