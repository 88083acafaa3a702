#include "browser/OptionMenu.h"

#include "forms/Signal.h"

#include <gtkmm/label.h>
#include <gtkmm/window.h>

namespace browser {

OptionMenu::OptionMenu(WebKitWebView* view, Gtk::Widget& viewWidget)
    : view_(view), viewWidget_(viewWidget), popover_(viewWidget)
{
    popover_.set_modal(false);
    popover_.set_position(Gtk::POS_BOTTOM);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_propagate_natural_height(true);
    scroller_.set_max_content_height(400);
    scroller_.add(list_);
    popover_.add(scroller_);
    scroller_.show_all();
    list_.set_activate_on_single_click(true);
    list_.signal_row_activated().connect(forms::Dispatched(this, &OptionMenu::Chosen));
    popover_.signal_closed().connect(forms::Dispatched(this, &OptionMenu::PopoverClosed));
    forms::ConnectSignal<&OptionMenu::Show>(view_, "show-option-menu", this);
}

OptionMenu::~OptionMenu()
{
    g_signal_handlers_disconnect_by_data(view_, this);
    Forget();
}

gboolean OptionMenu::Show(WebKitOptionMenu* menu, GdkEvent*, GdkRectangle* rectangle)
{
    Forget();
    menu_ = WEBKIT_OPTION_MENU(g_object_ref(menu));
    forms::ConnectSignal<&OptionMenu::ClosedByPage>(menu_, "close", this);
    for (Gtk::Widget* row : list_.get_children()) {
        list_.remove(*row);
        delete row;
    }
    items_.clear();
    Gtk::ListBoxRow* selected = nullptr;
    const guint count = webkit_option_menu_get_n_items(menu_);
    for (guint i = 0; i < count; ++i) {
        WebKitOptionMenuItem* item = webkit_option_menu_get_item(menu_, i);
        auto* label = Gtk::make_managed<Gtk::Label>(webkit_option_menu_item_get_label(item));
        label->set_xalign(0);
        label->set_margin_start(webkit_option_menu_item_is_group_child(item) ? 16 : 6);
        label->set_margin_end(6);
        auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
        row->add(*label);
        const bool choosable =
            webkit_option_menu_item_is_enabled(item) && !webkit_option_menu_item_is_group_label(item);
        row->set_sensitive(choosable);
        row->set_activatable(choosable);
        list_.append(*row);
        items_.push_back(static_cast<int>(i));
        if (webkit_option_menu_item_is_selected(item)) selected = row;
    }
    list_.show_all();
    if (rectangle) popover_.set_pointing_to(*reinterpret_cast<Gdk::Rectangle*>(rectangle));
    popover_.popup();
    if (selected) {
        list_.select_row(*selected);
        selected->grab_focus();
    } else {
        list_.grab_focus();
    }
    // A click or key that moves the focus anywhere else closes the list.
    if (auto* window = dynamic_cast<Gtk::Window*>(viewWidget_.get_toplevel()))
        focus_ = window->signal_set_focus().connect(forms::Dispatched(this, &OptionMenu::FocusMoved));
    return TRUE;
}

void OptionMenu::ClosedByPage() { popover_.popdown(); }

void OptionMenu::Chosen(Gtk::ListBoxRow* row)
{
    const int index = row ? row->get_index() : -1;
    if (menu_ && index >= 0 && index < static_cast<int>(items_.size()))
        webkit_option_menu_activate_item(menu_, static_cast<guint>(items_[index]));
    popover_.popdown();
}

void OptionMenu::FocusMoved(Gtk::Widget* widget)
{
    if (widget && widget->is_ancestor(popover_)) return;
    popover_.popdown();
}

void OptionMenu::PopoverClosed()
{
    WebKitOptionMenu* menu = menu_;
    if (!menu) return;
    menu_ = nullptr;
    focus_.disconnect();
    g_signal_handlers_disconnect_by_data(menu, this);
    webkit_option_menu_close(menu);
    g_object_unref(menu);
}

void OptionMenu::Forget()
{
    focus_.disconnect();
    if (!menu_) return;
    g_signal_handlers_disconnect_by_data(menu_, this);
    webkit_option_menu_close(menu_);
    g_object_unref(menu_);
    menu_ = nullptr;
}

}  // namespace browser
