#pragma once

#include "browser/PageWatcher.h"
#include "forms/Connection.h"
#include "forms/OneShot.h"

#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <vector>

namespace browser {

// A page's drop-down list (a <select>) shown inside the window without
// grabbing the mouse or the keyboard. The engine's own list grabs both: a
// click on the address box then only closes the list, and what the user
// types next goes to the page. Here a click elsewhere closes the list and
// still reaches what was clicked.
//
// The page's text never decides the size of the list: its width lies
// between the <select>'s own and what the window and the monitor allow,
// labels too long for it end in an ellipsis, and past a few hundred pixels
// of height it scrolls. Rows are read and drawn only where they show, so a
// list of a hundred thousand options opens at once.
//
// A list opened by a press stays when the button comes up, however long it
// was held, and takes the option clicked next; a press dragged onto an
// option and let go there takes that one, as the toolkit's own drop-downs
// do. The view has the mouse till the release (the press was its), so the
// list follows the pointer through the view's events meanwhile.
class OptionMenu : public PageWatcher {
public:
    // `area` covers the view exactly; the list points into it.
    OptionMenu(WebKitWebView* view, Gtk::Widget& area);
    ~OptionMenu();
    OptionMenu(const OptionMenu&) = delete;
    OptionMenu& operator=(const OptionMenu&) = delete;

    bool Shown() const { return menu_ != nullptr; }
    // The list's own window, for a look at its size.
    const Gtk::Widget& List() const { return popover_; }

private:
    bool ShowOptionMenu(WebKitOptionMenu* menu, GdkEvent* event, GdkRectangle* rectangle) override;
    // Gives the list a model over the menu's items; gives the row to select.
    int Fill();
    void SizeFor(const GdkRectangle* rectangle);
    bool IsChoosable(int row) const;
    void CursorMoved();
    void ClosedByPage();
    void Chosen(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn* column);
    void FocusMoved(Gtk::Widget* widget);
    // The view's first button, and the pointer while it is down.
    gboolean ViewPressed(GdkEventButton* event);
    gboolean ViewReleased(GdkEventButton* event);
    gboolean ViewDragged(GdkEventMotion* event);
    // The choosable row under a point of the screen, or -1.
    int ChoosableRowAt(double rootX, double rootY);
    void Choose(int row);
    void FocusList();
    void PopoverClosed();
    void Forget();

    WebKitWebView* view_;
    Gtk::Widget& viewWidget_;
    Gtk::Popover popover_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView list_;
    GtkTreeViewColumn* column_;           // owned by the list
    GtkCellRenderer* renderer_;           // owned by the column
    WebKitOptionMenu* menu_ = nullptr;    // one reference, while shown
    int cursor_ = -1;                     // the row the keys last chose
    std::optional<GdkRectangle> select_;  // the <select>'s place in the view
    bool buttonDown_ = false;             // the view's first button, as its events tell
    bool openingPress_ = false;           // the press that opened the list is held
    bool releasing_ = false;              // its release is with the view, which takes the focus
    bool closingPress_ = false;           // the last press closed the list, kept from the page
    forms::OneShot refocus_;
    // Last, so that they end first.
    forms::Connection focus_;                     // the window's, while the list shows
    forms::Connection closed_;                    // the menu's, while shown
    std::vector<forms::Connection> connections_;  // the list's and the view's
};

}  // namespace browser
