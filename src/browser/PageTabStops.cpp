#include "browser/PageTabStops.h"

#include "forms/Signal.h"

#include <gtk/gtk.h>
#include <gtkmm/window.h>

namespace browser {
namespace {

bool IsTab(guint keyval)
{
    return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

guint Modifiers(guint state) { return state & gtk_accelerator_get_default_mod_mask(); }

// A press or release of Tab (Shift+Tab `backward`) on the view, at `time`.
GdkEvent* TabEvent(GtkWidget* view, GdkEventType type, bool backward, guint32 time)
{
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->key.send_event = TRUE;
    event->key.time = time;
    event->key.state = backward ? GDK_SHIFT_MASK : 0;
    event->key.keyval = backward ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab;
    GdkDisplay* display = gtk_widget_get_display(view);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Tab, &keys, &count) &&
        count > 0)
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    return event;
}

}  // namespace

PageTabStops::PageTabStops(WebKitWebView* view) : view_(GTK_WIDGET(view))
{
    forms::ConnectSignal<&PageTabStops::Focus>(view_, "focus", this);
    forms::ConnectSignal<&PageTabStops::KeyPressed>(view_, "key-press-event", this);
}

PageTabStops::~PageTabStops()
{
    windowKeys_.disconnect();
    g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean PageTabStops::Focus(GtkDirectionType direction)
{
    // Out of the page, or by the arrows: the window's own move.
    if (gtk_widget_has_focus(view_) ||
        (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD))
        return FALSE;
    // Into the page: the page takes the key that brought the focus, as it
    // would from its own end, and goes to its first (last) element.
    gtk_widget_grab_focus(view_);
    WatchWindow();
    const bool backward = direction == GTK_DIR_TAB_BACKWARD;
    const guint32 time = gtk_get_current_event_time();
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = TabEvent(view_, type, backward, time);
        gtk_widget_event(view_, event);
        if (type == GDK_KEY_PRESS)
            given_ = GivenTab{time, event->key.keyval, Modifiers(event->key.state),
                              event->key.hardware_keycode, true};
        gdk_event_free(event);
    }
    return TRUE;
}

gboolean PageTabStops::KeyPressed(GdkEventKey* key)
{
    if (IsTab(key->keyval) && gtk_widget_has_focus(view_)) {
        WatchWindow();
        given_ = GivenTab{key->time, key->keyval, Modifiers(key->state), key->hardware_keycode, false};
    }
    return FALSE;
}

bool PageTabStops::WindowKeyPressed(GdkEventKey* key)
{
    if (!given_ || key->time != given_->time || key->keyval != given_->keyval ||
        Modifiers(key->state) != given_->state || key->hardware_keycode != given_->keycode)
        return false;
    // The engine hands back the Tab the page was given.
    const bool entering = given_->entering;
    given_.reset();
    // A page that kept the focus leaves the move to the window.
    if (!entering && gtk_widget_has_focus(view_)) return false;
    // The page has nothing to take the focus, and the page itself keeps it;
    // or the page has given the focus to the next control already. The
    // view still takes the key, which it expects back before the page gets
    // any other.
    if (entering) gtk_widget_grab_focus(view_);
    gtk_widget_event(view_, reinterpret_cast<GdkEvent*>(key));
    given_.reset();  // the view saw the key again
    return true;
}

void PageTabStops::WatchWindow()
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(view_);
    if (!GTK_IS_WINDOW(toplevel) || toplevel == window_) return;
    windowKeys_.disconnect();
    window_ = toplevel;
    // Before the window's own handling, which would move the focus.
    windowKeys_ = Glib::wrap(GTK_WINDOW(toplevel))
                      ->signal_key_press_event()
                      .connect(forms::Dispatched(this, &PageTabStops::WindowKeyPressed, false), false);
}

}  // namespace browser
