#include "support/Click.h"

#include "support/Pump.h"

namespace {

void Send(GtkWidget* widget, GdkEventType type, double x, double y)
{
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!gtk_widget_get_has_window(widget)) {
        // The widget draws on its parent's window: the event is in its coordinates.
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        x += allocation.x;
        y += allocation.y;
    }
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.x = x;
        event->motion.y = y;
        event->motion.time = GDK_CURRENT_TIME;
    } else {
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        event->button.time = GDK_CURRENT_TIME;
        if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
    }
    gdk_event_set_device(event, pointer);
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

}  // namespace

void PressAt(GtkWidget* widget, double x, double y) { Send(widget, GDK_BUTTON_PRESS, x, y); }
void ReleaseAt(GtkWidget* widget, double x, double y) { Send(widget, GDK_BUTTON_RELEASE, x, y); }

void ClickAt(GtkWidget* widget, double x, double y)
{
    // What each event set off runs before the next one comes, as between a
    // person's movements; nothing runs after the release, so that a wait for
    // what the click does counts from the click.
    Send(widget, GDK_MOTION_NOTIFY, x, y);
    PumpPending();
    Send(widget, GDK_BUTTON_PRESS, x, y);
    PumpPending();
    Send(widget, GDK_BUTTON_RELEASE, x, y);
}
