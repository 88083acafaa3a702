/*
 * Lays children out at fixed pixel bounds, whatever sizes they ask for. Place records the bounds
 * and registers the child, and on_size_allocate later turns them into allocations. Tab order is a
 * separate sorted list, handed to GTK as a focus chain. Both records hold raw pointers, so
 * on_remove drops a departing child from them.
 */
#include "forms/PixelFixed.h"

#include "forms/ToolkitLimits.h"

#include <algorithm>

namespace forms {

// Without a window of its own, the area has its allocation measured in an ancestor's window, which
// is why on_size_allocate adds its x and y to each child's position.
PixelFixed::PixelFixed() { set_has_window(false); }

void PixelFixed::Place(Gtk::Widget& child, const TBounds& bounds)
{
    const bool known = bounds_.count(&child) > 0;
    bounds_[&child] = bounds;
    if (known)
        move(child, bounds.Left, bounds.Top);
    else
        put(child, bounds.Left, bounds.Top);
    // Moving covers only the position; a change of width or height alone takes effect through this
    // new allocation.
    queue_resize();
}

void PixelFixed::on_remove(Gtk::Widget* child)
{
    bounds_.erase(child);
    if (std::erase_if(tabOrder_, [&](const auto& entry) { return entry.second == child; }) > 0)
        UpdateFocusChain();
    Gtk::Fixed::on_remove(child);
}

void PixelFixed::SetTabOrder(Gtk::Widget& child, int tabOrder)
{
    std::erase_if(tabOrder_, [&](const auto& entry) { return entry.second == &child; });
    tabOrder_.emplace_back(tabOrder, &child);
    // Stable, so equal orders keep the order of the calls: A at 1, B at 0, then C at 1 gives B, A,
    // C.
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    UpdateFocusChain();
}

void PixelFixed::UpdateFocusChain()
{
    GList* chain = nullptr;
    for (auto it = tabOrder_.rbegin(); it != tabOrder_.rend(); ++it)
        chain = g_list_prepend(chain, it->second->gobj());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(gobj()), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
}

void PixelFixed::on_size_allocate(Gtk::Allocation& allocation)
{
    set_allocation(allocation);
    const ScreenSize screen = LargestUsefulSize();
    for (auto& [child, bounds] : bounds_) {
        if (!child->get_visible()) continue;
        int minimumWidth = 0, minimumHeight = 0, natural = 0;
        // GTK wants the size asked before it is given.
        child->get_preferred_width(minimumWidth, natural);
        child->get_preferred_height(minimumHeight, natural);
        // A child with no room is not drawn (GTK warns about an entry drawn
        // narrower than its frame), and keeps an allocation GTK can lay out.
        const bool room = bounds.Width > 0 && bounds.Height > 0;
        if (child->get_child_visible() != room) child->set_child_visible(room);
        // Summed in 64 bits, since origin plus offset could overflow an int before ToolkitPosition
        // gets to see it.
        Gtk::Allocation place(ToolkitPosition(std::int64_t{allocation.get_x()} + bounds.Left),
                              ToolkitPosition(std::int64_t{allocation.get_y()} + bounds.Top),
                              room ? ToolkitSize(bounds.Width, 0, screen.Width) : minimumWidth,
                              room ? ToolkitSize(bounds.Height, 0, screen.Height) : minimumHeight);
        child->size_allocate(place);
    }
}

void PixelFixed::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void PixelFixed::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

}  // namespace forms
