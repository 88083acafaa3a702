#include "browser/PageTabStops.h"

#include "forms/Signal.h"

#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include <algorithm>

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
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
        if (GdkDevice* keyboard = gdk_seat_get_keyboard(seat)) gdk_event_set_device(event, keyboard);
    return event;
}

// Whether the engine shows a dialog inside the view (a script's alert, the
// sign-in box): the focus then goes to the dialog, the engine's own way.
// The view's other child, a text view for its key bindings, never shows.
bool HoldsDialog(GtkWidget* view)
{
    bool holds = false;
    gtk_container_forall(
        GTK_CONTAINER(view),
        +[](GtkWidget* child, gpointer found) {
            if (gtk_widget_get_visible(child)) *static_cast<bool*>(found) = true;
        },
        &holds);
    return holds;
}

}  // namespace

PageTabStops::PageTabStops(WebKitWebView* view) : view_(GTK_WIDGET(view))
{
    focus_ = forms::ConnectSignal<&PageTabStops::Focus>(view_, "focus", this);
    keys_ = forms::ConnectSignal<&PageTabStops::KeyPressed>(view_, "key-press-event", this);
}

PageTabStops::~PageTabStops() = default;

gboolean PageTabStops::Focus(GtkDirectionType direction)
{
    if ((direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) ||
        !gtk_widget_get_realized(view_) || HoldsDialog(view_))
        return FALSE;
    // Out of the page: the window's own move.
    if (gtk_widget_has_focus(view_)) {
        ++departures_;
        return FALSE;
    }
    // Into the page: the page takes the key that brought the focus, as it
    // would from its own end, and goes to its first (last) element.
    gtk_widget_grab_focus(view_);
    WatchWindow();
    const bool backward = direction == GTK_DIR_TAB_BACKWARD;
    const guint32 time = gtk_get_current_event_time();
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = TabEvent(view_, type, backward, time);
        handingBack_ = true;  // not the viewer's own key
        gtk_widget_event(view_, event);
        handingBack_ = false;
        if (type == GDK_KEY_PRESS)
            Remember({time, event->key.keyval, Modifiers(event->key.state), event->key.hardware_keycode, true,
                      departures_});
        gdk_event_free(event);
    }
    return TRUE;
}

gboolean PageTabStops::KeyPressed(GdkEventKey* key)
{
    if (!handingBack_ && IsTab(key->keyval) && gtk_widget_has_focus(view_)) {
        WatchWindow();
        Remember({key->time, key->keyval, Modifiers(key->state), key->hardware_keycode, false, departures_});
    }
    return FALSE;
}

void PageTabStops::Remember(const GivenTab& tab)
{
    constexpr std::size_t kKept = 8;
    given_.push_back(tab);
    if (given_.size() > kKept) given_.pop_front();
}

bool PageTabStops::WindowKeyPressed(GdkEventKey* key)
{
    const auto given = std::find_if(given_.begin(), given_.end(), [&](const GivenTab& tab) {
        return tab.time == key->time && tab.keyval == key->keyval && tab.state == Modifiers(key->state) &&
               tab.keycode == key->hardware_keycode;
    });
    if (given == given_.end()) return false;
    // The engine hands back a Tab the page was given.
    const GivenTab tab = *given;
    given_.erase(given);
    const unsigned departed = departures_ - tab.departures;
    if (tab.entering) {
        // The page had nothing to take the focus and gave it on: the page
        // itself keeps it.
        if (departed == 1) gtk_widget_grab_focus(view_);
    } else if (departed == 0 && gtk_widget_has_focus(view_)) {
        // The page kept the focus: the window moves it.
        return false;
    }
    // Otherwise the page has given the focus away already. The view still
    // takes the key, which it expects back before the page gets any other.
    handingBack_ = true;
    gtk_widget_event(view_, reinterpret_cast<GdkEvent*>(key));
    handingBack_ = false;
    return true;
}

void PageTabStops::WatchWindow()
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(view_);
    if (!GTK_IS_WINDOW(toplevel) || toplevel == window_) return;
    window_ = toplevel;
    // Before the window's own handling, which would move the focus.
    windowKeys_ = forms::Connect(Glib::wrap(GTK_WINDOW(toplevel))->signal_key_press_event(),
                                 forms::Dispatched(this, &PageTabStops::WindowKeyPressed, false), false);
}

}  // namespace browser
