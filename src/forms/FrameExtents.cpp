/*
 * Asks the X server directly about a window's frame and size. AskFrameExtents sends a request to
 * the root window, waits for the property change that answers it, and then reads the value through
 * ReportedFrameExtents. That same read is its fallback when the request is not supported or time
 * runs out. A null window or one that is not X11 gives no result.
 */
#include "forms/FrameExtents.h"

#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

namespace forms {

namespace {

struct Wanted {
    ::Window window;
    Atom property;
};

// Xlib runs this predicate from inside XCheckIfEvent, so it must not call Xlib itself. Other
// properties of the same window change too, hence the test of the atom.
Bool IsFrameReport(Display*, XEvent* event, XPointer arg)
{
    const auto* wanted = reinterpret_cast<const Wanted*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == wanted->window &&
           event->xproperty.atom == wanted->property;
}

}  // namespace

std::optional<FrameExtents> ReportedFrameExtents(const Glib::RefPtr<Gdk::Window>& window)
{
    GdkWindow* gdk = window ? window->gobj() : nullptr;
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(gdk);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The window may already be gone on the server. Without the trap, the X error would reach
    // GDK's handler, which ends the program.
    gdk_x11_display_error_trap_push(display);
    const int status =
        XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk),
                           gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS"), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    std::optional<FrameExtents> extents;
    // A property that does not exist still gives Success, with type None, so the status alone
    // proves nothing. The four values come as left, right, top, bottom, the order of the struct's
    // fields.
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data) {
        // Format 32 comes as longs, whatever their width.
        const auto* value = reinterpret_cast<const long*>(data);
        extents = FrameExtents{static_cast<int>(value[0]), static_cast<int>(value[1]),
                               static_cast<int>(value[2]), static_cast<int>(value[3])};
    }
    // Xlib allocates a buffer even for an empty property, so it is freed whether or not the checks
    // passed.
    if (data) XFree(data);
    return extents;
}

std::optional<FrameExtents> AskFrameExtents(const Glib::RefPtr<Gdk::Window>& window,
                                            std::chrono::milliseconds limit)
{
    GdkWindow* gdk = window ? window->gobj() : nullptr;
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
    // Without this test, a window manager that ignores the request would cost the whole limit.
    if (!gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(gdk),
                                             gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return ReportedFrameExtents(window);
    GdkDisplay* display = gdk_window_get_display(gdk);
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Wanted wanted{GDK_WINDOW_XID(gdk), gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS")};

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = wanted.window;
    request.xclient.message_type =
        gdk_x11_get_xatom_by_name_for_display(display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    // The window manager listens on the root window with these masks, so the event goes there and
    // names the window it concerns inside.
    XSendEvent(xdisplay, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(gdk))), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(xdisplay);

    // The answer is a change of the property on the window, which the
    // toolkit has it listen for. Wait for that event alone and leave every
    // other one (and this one too, put back) to the toolkit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The queue is checked before the clock, so an answer that is already in counts even when the
    // time is up.
    for (;;) {
        XEvent event;
        if (XCheckIfEvent(xdisplay, &event, IsFrameReport, reinterpret_cast<XPointer>(&wanted))) {
            XPutBackEvent(xdisplay, &event);
            return ReportedFrameExtents(window);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ReportedFrameExtents(window);
        pollfd connection{ConnectionNumber(xdisplay), POLLIN, 0};
        // Any traffic from the server ends the poll, so the loop checks again. The cast above
        // drops fractions: 7.6 ms left becomes 7, and the added 1 makes the wait 8 ms, so the poll
        // does not wake just short of the deadline.
        poll(&connection, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<std::pair<int, int>> DeviceClientSize(const Glib::RefPtr<Gdk::Window>& window)
{
    GdkWindow* gdk = window ? window->gobj() : nullptr;
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(gdk);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    gdk_x11_display_error_trap_push(display);
    const Status got = XGetGeometry(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk), &root, &x, &y, &width,
                                    &height, &border, &depth);
    gdk_x11_display_error_trap_pop_ignored(display);
    // XGetGeometry returns zero on failure, and the sizes then mean nothing. The width and height
    // leave out the window's border.
    if (!got) return std::nullopt;
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace forms
