#include "app/FullScreenLayout.h"

void FullScreenLayout::Enter()
{
    if (active_) return;
    active_ = true;
    before_.left = form_.GetLeft();
    before_.top = form_.GetTop();
    before_.width = form_.GetWidth();
    before_.height = form_.GetHeight();
    for (Gtk::Widget* child : form_.Client().get_children()) {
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

const core::PlacementTarget& FullScreenLayout::Placement() const
{
    if (active_) return before_;
    return form_;
}
