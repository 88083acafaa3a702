/*
 * Enter stores the window's rectangle and the controls it hides; Leave shows those again.
 */
#include "app/FullScreenLayout.h"

#include "forms/FormPlacement.h"

void FullScreenLayout::Enter()
{
    // A second Enter would overwrite before_ with the full-screen rectangle.
    if (active_) return;
    active_ = true;
    before_ = forms::PlacementOf(form_);
    for (Gtk::Widget* child : form_.Client().get_children()) {
        // Controls already hidden stay off the list, so Leave does not reveal them.
        if (child == &pane_.Widget() || !child->get_visible()) continue;
        child->hide();
        hidden_.push_back(child);
    }
    pane_.SetBounds(0, 0, form_.ClientWidth(), form_.ClientHeight());
}

void FullScreenLayout::Leave()
{
    if (!active_) return;
    active_ = false;
    for (Gtk::Widget* child : hidden_) child->show();
    hidden_.clear();
}

core::ScreenRect FullScreenLayout::Placement() const { return active_ ? before_ : forms::PlacementOf(form_); }
