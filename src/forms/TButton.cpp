/*
 * Routes the GTK clicked signal, whether a person or Click raises it, through the dispatch point
 * to OnClick, if one is set.
 */
#include "forms/TButton.h"

#include "forms/Signal.h"

namespace forms {

TButton::TButton(PixelFixed& parent, const TBounds& bounds, const std::string& caption, int tabOrder)
    : TControl(parent, bounds, tabOrder), button_(caption)
{
    button_.set_focus_on_click(true);
    clicked_ = Connect(button_.signal_clicked(), Dispatched(this, &TButton::Clicked));
    Attach();
}

void TButton::Clicked()
{
    if (OnClick) OnClick(this);
}

}  // namespace forms
