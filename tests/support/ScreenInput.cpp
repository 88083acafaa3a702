/*
 * Sends mouse and keyboard input through XTest on GDK's default display. Positions in a widget are
 * turned into screen positions, so the widget must already have a GdkWindow. Presses and clicks
 * move the pointer first, since an XTest button event acts wherever the pointer is.
 */
#include "support/ScreenInput.h"

#include "support/XTestKeys.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

}  // namespace

void ScreenMove(GtkWidget* widget, int x, int y)
{
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    // Such a widget draws in its parent's window, so its offset there must be added: origin 100,
    // allocation 30 and x 5 give 135.
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        originX += allocation.x;
        originY += allocation.y;
    }
    XTestFakeMotionEvent(XDisplay(), -1, originX + x, originY + y, CurrentTime);
    XFlush(XDisplay());
}

void ScreenClick(GtkWidget* widget, int x, int y, unsigned button)
{
    ScreenMove(widget, x, y);
    XTestFakeButtonEvent(XDisplay(), button, True, CurrentTime);
    XTestFakeButtonEvent(XDisplay(), button, False, CurrentTime);
    XFlush(XDisplay());
}

void ScreenPress(GtkWidget* widget, int x, int y)
{
    ScreenMove(widget, x, y);
    XTestFakeButtonEvent(XDisplay(), 1, True, CurrentTime);
    XFlush(XDisplay());
}

void ScreenRelease()
{
    XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
    // Its event is then in the queue: the loop's next turns deliver it.
    XSync(XDisplay(), False);
}

void ScreenKey(const std::string& name) { FakeKeys(XDisplay(), name); }

void ScreenType(const std::string& text) { FakeTyping(XDisplay(), text); }
