#pragma once

#include <gtkmm/listbox.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/widget.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <vector>

namespace browser {

// A page's drop-down list (a <select>) shown inside the window without
// grabbing the mouse or the keyboard. The engine's own list grabs both: a
// click on the address box then only closes the list, and what the user
// types next goes to the page. Here a click elsewhere closes the list and
// still reaches what was clicked.
class OptionMenu {
public:
    // `area` covers the view exactly; the list points into it.
    OptionMenu(WebKitWebView* view, Gtk::Widget& area);
    ~OptionMenu();
    OptionMenu(const OptionMenu&) = delete;
    OptionMenu& operator=(const OptionMenu&) = delete;

    bool Shown() const { return menu_ != nullptr; }

private:
    gboolean Show(WebKitOptionMenu* menu, GdkEvent* event, GdkRectangle* rectangle);
    void ClosedByPage();
    void Chosen(Gtk::ListBoxRow* row);
    void FocusMoved(Gtk::Widget* widget);
    void PopoverClosed();
    void Forget();

    WebKitWebView* view_;
    Gtk::Widget& viewWidget_;
    Gtk::Popover popover_;
    Gtk::ScrolledWindow scroller_;
    Gtk::ListBox list_;
    WebKitOptionMenu* menu_ = nullptr;  // one reference, while shown
    std::vector<int> items_;            // the menu's item index of each row
    sigc::connection focus_;
};

}  // namespace browser
