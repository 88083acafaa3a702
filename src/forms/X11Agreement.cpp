#include "forms/X11Agreement.h"

#include "core/TitleBarReach.h"
#include "forms/ToolkitLimits.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <vector>

namespace forms {

X11Agreement::X11Agreement(Gtk::Window& window, const TBounds& design, const TBounds& start, bool autoSize,
                           std::function<void()> sizeChanged)
    : WindowAgreement(window, design, start, autoSize, std::move(sizeChanged))
{
    // The rectangle is the viewer's own, kept from the last close: the
    // position goes out as the user's (USPosition), which window managers
    // keep even partly off the screen, not as the program's (PPosition),
    // which they may move inside it.
    GdkGeometry unused{};
    gtk_window_set_geometry_hints(window_.gobj(), nullptr, &unused, GDK_HINT_USER_POS);
}

WindowAgreement::Size X11Agreement::ClientSizeOf(const GdkEventConfigure* event) const
{
    return {event->width, event->height};
}

void X11Agreement::ReadPosition()
{
    int x = 0, y = 0;
    window_.get_position(x, y);
    bounds_.Left = x;
    bounds_.Top = y;
}

void X11Agreement::FollowPosition() { ReadPosition(); }

bool X11Agreement::TitleBarOnAWorkArea() const
{
    auto display = Gdk::Display::get_default();
    if (!display) return true;
    std::vector<core::ScreenRect> areas;
    for (int i = 0; i < display->get_n_monitors(); ++i) {
        Gdk::Rectangle area;
        display->get_monitor(i)->get_workarea(area);
        areas.push_back({area.get_x(), area.get_y(), area.get_width(), area.get_height()});
    }
    return core::TitleBarReachable({bounds_.Left, bounds_.Top, bounds_.Width, bounds_.Height}, areas);
}

void X11Agreement::KeepReachable()
{
    // A rectangle whose title bar could not be grabbed on any monitor (one
    // saved on a monitor that is gone) opens at the designed position.
    if (TitleBarOnAWorkArea()) return;
    bounds_.Left = design_.Left;
    bounds_.Top = design_.Top;
}

void X11Agreement::PutBack()
{
    // Straight to the window system as well: the toolkit sends no request
    // for the size it asked for last, whatever the window manager has made
    // of it since.
    auto gdk = window_.get_window();
    const auto& size = requests_.Pending();
    if (gdk && size)
        gdk->move_resize(ToolkitPosition(bounds_.Left), ToolkitPosition(bounds_.Top), size->first,
                         size->second);
}

void X11Agreement::FirstMapped()
{
    // Some window managers (xfwm4) keep a window they place at its map
    // wholly on the screen, at the user's position too, and hold a move of
    // a mapped window only to its title bar: one move once it is mapped
    // takes it to the rectangle the viewer left it in.
    auto gdk = window_.get_window();
    if (!gdk || (gdk->get_state() & (Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN))) return;
    int x = 0, y = 0;
    window_.get_position(x, y);
    const int left = ToolkitPosition(Placed().Left), top = ToolkitPosition(Placed().Top);
    if (x != left || y != top) gdk->move(left, top);
}

void X11Agreement::SettleBounds()
{
    // Minimised, maximised or full screen, the rectangle the reports gave
    // stays.
    if (window_.get_window()->get_state() &
        (Gdk::WINDOW_STATE_ICONIFIED | Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN))
        return;
    ReadPosition();
}

}  // namespace forms
