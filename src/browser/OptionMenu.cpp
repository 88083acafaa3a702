#include "browser/OptionMenu.h"

#include "browser/OptionListModel.h"

#include "forms/Dispatch.h"
#include "forms/GObjectPtr.h"
#include "forms/Signal.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace browser {
namespace {

// Labels measured for the list's width; the rest take what these leave.
constexpr guint kMeasured = 300;
constexpr int kMaxHeight = 400;
constexpr int kMargin = 64;  // between the list and the window's edges

gboolean Choosable(GtkTreeSelection*, GtkTreeModel* model, GtkTreePath* path, gboolean, gpointer) noexcept
{
    GtkTreeIter iter;
    gboolean choosable = FALSE;
    if (gtk_tree_model_get_iter(model, &iter, path))
        gtk_tree_model_get(model, &iter, kOptionChoosable, &choosable, -1);
    return choosable;
}

}  // namespace

OptionMenu::OptionMenu(WebKitWebView* view, Gtk::Widget& viewWidget) : view_(view), viewWidget_(viewWidget)
{
    // The popover belongs to the window only while it is open: a closed one
    // would stay in the accessibility tree, an empty list with its scroll
    // bars.
    popover_.set_modal(false);
    popover_.set_position(Gtk::POS_BOTTOM);

    GtkTreeView* list = list_.gobj();
    renderer_ = gtk_cell_renderer_text_new();
    g_object_set(renderer_, "ellipsize", PANGO_ELLIPSIZE_END, "single-paragraph-mode", TRUE, "ypad", 2,
                 nullptr);
    column_ = gtk_tree_view_column_new_with_attributes("", renderer_, "text", kOptionLabel, "sensitive",
                                                       kOptionChoosable, "xpad", kOptionIndent, nullptr);
    // Fixed sizes let the list lay out only the rows on show.
    gtk_tree_view_column_set_sizing(column_, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_append_column(list, column_);
    gtk_tree_view_set_headers_visible(list, FALSE);
    gtk_tree_view_set_fixed_height_mode(list, TRUE);
    gtk_tree_view_set_enable_search(list, FALSE);
    gtk_tree_view_set_hover_selection(list, TRUE);
    gtk_tree_view_set_activate_on_single_click(list, TRUE);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(list);
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    gtk_tree_selection_set_select_function(selection, &Choosable, nullptr, nullptr);

    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_propagate_natural_height(true);
    scroller_.add(list_);
    popover_.add(scroller_);
    scroller_.show_all();
    connections_.push_back(
        forms::Connect(list_.signal_row_activated(), forms::Dispatched(this, &OptionMenu::Chosen)));
    connections_.push_back(
        forms::Connect(list_.signal_cursor_changed(), forms::Dispatched(this, &OptionMenu::CursorMoved)));
    connections_.push_back(
        forms::Connect(popover_.signal_closed(), forms::Dispatched(this, &OptionMenu::PopoverClosed)));
    // Before the view's own handlers, which pass the events to the page.
    connections_.push_back(forms::ConnectSignal<&OptionMenu::ViewPressed>(view_, "button-press-event", this));
    connections_.push_back(
        forms::ConnectSignal<&OptionMenu::ViewReleased>(view_, "button-release-event", this));
    connections_.push_back(
        forms::ConnectSignal<&OptionMenu::ViewDragged>(view_, "motion-notify-event", this));
}

OptionMenu::~OptionMenu()
{
    refocus_.Cancel();
    Forget();
}

bool OptionMenu::ShowOptionMenu(WebKitOptionMenu* menu, GdkEvent*, GdkRectangle* rectangle)
{
    Forget();
    // The engine asks on the press; the release may have come since.
    openingPress_ = buttonDown_;
    menu_ = WEBKIT_OPTION_MENU(g_object_ref(menu));
    closed_ = forms::ConnectSignal<&OptionMenu::ClosedByPage>(menu_, "close", this);
    const int selected = Fill();
    SizeFor(rectangle);
    select_ = rectangle ? std::optional<GdkRectangle>(*rectangle) : std::nullopt;
    popover_.set_relative_to(viewWidget_);
    if (rectangle) popover_.set_pointing_to(*reinterpret_cast<Gdk::Rectangle*>(rectangle));
    popover_.popup();
    list_.grab_focus();
    cursor_ = selected;
    if (selected >= 0) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(selected, -1);
        gtk_tree_view_set_cursor(list_.gobj(), path, nullptr, FALSE);
        gtk_tree_view_scroll_to_cell(list_.gobj(), path, nullptr, TRUE, 0.5F, 0.0F);
        gtk_tree_path_free(path);
    }
    // A click or key that moves the focus anywhere else closes the list.
    if (auto* window = dynamic_cast<Gtk::Window*>(viewWidget_.get_toplevel()))
        focus_ = forms::Connect(window->signal_set_focus(), forms::Dispatched(this, &OptionMenu::FocusMoved));
    return true;
}

int OptionMenu::Fill()
{
    const forms::GObjectPtr<GtkTreeModel> model(NewOptionListModel(menu_));
    gtk_tree_view_set_model(list_.gobj(), model.get());
    const guint count = webkit_option_menu_get_n_items(menu_);
    for (guint i = 0; i < count; ++i) {
        WebKitOptionMenuItem* item = webkit_option_menu_get_item(menu_, i);
        if (webkit_option_menu_item_is_selected(item) && webkit_option_menu_item_is_enabled(item) &&
            !webkit_option_menu_item_is_group_label(item))
            return static_cast<int>(i);
    }
    return -1;
}

void OptionMenu::SizeFor(const GdkRectangle* rectangle)
{
    // The widest of the first labels, as the list would draw them.
    GtkTreeModel* model = gtk_tree_view_get_model(list_.gobj());
    const Glib::RefPtr<Pango::Layout> layout = list_.create_pango_layout("");
    int textWidth = 0;
    GtkTreeIter iter;
    gboolean more = gtk_tree_model_get_iter_first(model, &iter);
    for (guint i = 0; more && i < kMeasured; ++i, more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* label = nullptr;
        guint indent = 0;
        gtk_tree_model_get(model, &iter, kOptionLabel, &label, kOptionIndent, &indent, -1);
        layout->set_text(label ? label : "");
        g_free(label);
        int width = 0;
        int height = 0;
        layout->get_pixel_size(width, height);
        textWidth = std::max(textWidth, width + 2 * static_cast<int>(indent));
    }

    // No wider or taller than the monitor's work area and the window allow;
    // no narrower than the <select> itself unless they say so.
    GdkRectangle area{0, 0, 640, 480};
    Glib::RefPtr<Gdk::Window> window = viewWidget_.get_window();
    if (window) {
        if (GdkMonitor* monitor =
                gdk_display_get_monitor_at_window(window->get_display()->gobj(), window->gobj()))
            gdk_monitor_get_workarea(monitor, &area);
    }
    const Gtk::Widget* top = viewWidget_.get_toplevel();
    const int topWidth = top && top->get_allocated_width() > 1 ? top->get_allocated_width() : area.width;
    const int topHeight = top && top->get_allocated_height() > 1 ? top->get_allocated_height() : area.height;
    const int maxWidth = std::max(1, std::min(area.width, topWidth) - kMargin);
    const int maxHeight = std::max(1, std::min({kMaxHeight, area.height / 2, topHeight / 2}));
    const int selectWidth = rectangle ? rectangle->width : 0;
    const int width = std::clamp(std::max(textWidth + 12, selectWidth), 1, maxWidth);
    gtk_tree_view_column_set_fixed_width(column_, width);
    // Each bound is checked against the other as it is set: the last list's
    // bounds go first, or a wider list would pass a minimum above them.
    scroller_.set_min_content_width(-1);
    scroller_.set_max_content_width(width);
    scroller_.set_min_content_width(width);
    scroller_.set_max_content_height(maxHeight);
}

bool OptionMenu::IsChoosable(int row) const
{
    GtkTreeModel* model = gtk_tree_view_get_model(const_cast<GtkTreeView*>(list_.gobj()));
    GtkTreeIter iter;
    gboolean choosable = FALSE;
    if (model && row >= 0 && gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        gtk_tree_model_get(model, &iter, kOptionChoosable, &choosable, -1);
    return choosable;
}

void OptionMenu::CursorMoved()
{
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(list_.gobj(), &path, nullptr);
    if (!path) return;
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    if (IsChoosable(row)) {
        cursor_ = row;
        return;
    }
    // The keys step over a group's label and a disabled option, as the
    // list's rows cannot hold the cursor there.
    const int step = row < cursor_ ? -1 : 1;
    const int rows = gtk_tree_model_iter_n_children(gtk_tree_view_get_model(list_.gobj()), nullptr);
    int next = row + step;
    while (next >= 0 && next < rows && !IsChoosable(next)) next += step;
    if (next < 0 || next >= rows) next = cursor_;
    if (next < 0 || next == row) return;
    cursor_ = next;
    GtkTreePath* to = gtk_tree_path_new_from_indices(next, -1);
    gtk_tree_view_set_cursor(list_.gobj(), to, nullptr, FALSE);
    gtk_tree_path_free(to);
}

// Closed at once: a close asked for while the list is still fading in
// (a quick choice, a click elsewhere) would otherwise leave it open.
void OptionMenu::ClosedByPage() { popover_.hide(); }

void OptionMenu::Chosen(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*)
{
    // A group's label or a disabled option: the list stays.
    if (const int row = gtk_tree_path_get_indices(const_cast<GtkTreePath*>(path.gobj()))[0]; IsChoosable(row))
        Choose(row);
}

void OptionMenu::Choose(int row)
{
    GtkTreeModel* model = gtk_tree_view_get_model(list_.gobj());
    GtkTreeIter iter;
    if (!menu_ || !model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row)) return;
    guint item = 0;
    gtk_tree_model_get(model, &iter, kOptionItem, &item, -1);
    webkit_option_menu_activate_item(menu_, item);
    popover_.hide();
}

void OptionMenu::FocusMoved(Gtk::Widget* widget)
{
    if (widget && widget->is_ancestor(popover_)) return;
    // The view takes the focus on the release of the press that opened the
    // list: the list stays, and has the keys again at the next turn.
    if (releasing_ && widget && widget->gobj() == GTK_WIDGET(view_)) {
        if (!refocus_.Pending()) refocus_.Later([this] { FocusList(); });
        return;
    }
    popover_.hide();
}

void OptionMenu::FocusList()
{
    releasing_ = false;
    if (menu_) list_.grab_focus();
}

gboolean OptionMenu::ViewPressed(GdkEventButton* event)
{
    if (event->button != 1) return FALSE;
    // A press soon after the last one comes again as a double (or triple)
    // press: the page's engine takes that one as the click. It goes where
    // the press it follows went.
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return closingPress_;
    closingPress_ = false;
    buttonDown_ = true;
    openingPress_ = false;
    releasing_ = false;
    // A press on the <select> of the list on show closes the list, as a
    // drop-down's own button does; passed on, it would open it once more.
    if (menu_ && select_ && event->x >= select_->x && event->y >= select_->y &&
        event->x < select_->x + select_->width && event->y < select_->y + select_->height) {
        closingPress_ = true;
        popover_.hide();
        return TRUE;
    }
    // Any other press on the page is a click elsewhere: the focus it moves
    // closes the list.
    return FALSE;
}

gboolean OptionMenu::ViewReleased(GdkEventButton* event)
{
    if (event->button != 1) return FALSE;
    buttonDown_ = false;
    if (!menu_ || !std::exchange(openingPress_, false)) return FALSE;
    if (const int row = ChoosableRowAt(event->x_root, event->y_root); row >= 0) {
        Choose(row);
        return FALSE;
    }
    releasing_ = true;
    return FALSE;  // the page gets its release as with any click
}

gboolean OptionMenu::ViewDragged(GdkEventMotion* event)
{
    if (!menu_ || !openingPress_) return FALSE;
    // The row under a dragging press is the one a release would take.
    if (const int row = ChoosableRowAt(event->x_root, event->y_root); row >= 0 && row != cursor_) {
        cursor_ = row;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_set_cursor(list_.gobj(), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    return FALSE;
}

int OptionMenu::ChoosableRowAt(double rootX, double rootY)
{
    Glib::RefPtr<Gdk::Window> window = list_.get_window();
    if (!list_.get_mapped() || !window) return -1;
    int originX = 0;
    int originY = 0;
    window->get_origin(originX, originY);
    const int x = static_cast<int>(rootX) - originX;
    const int y = static_cast<int>(rootY) - originY;
    if (x < 0 || y < 0 || x >= list_.get_allocated_width() || y >= list_.get_allocated_height()) return -1;
    int binX = 0;
    int binY = 0;
    gtk_tree_view_convert_widget_to_bin_window_coords(list_.gobj(), x, y, &binX, &binY);
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(list_.gobj(), binX, binY, &path, nullptr, nullptr, nullptr)) return -1;
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return IsChoosable(row) ? row : -1;
}

void OptionMenu::PopoverClosed()
{
    gtk_popover_set_relative_to(popover_.gobj(), nullptr);
    WebKitOptionMenu* menu = menu_;
    if (!menu) return;
    menu_ = nullptr;
    focus_.Disconnect();
    openingPress_ = false;
    releasing_ = false;
    closed_.Disconnect();
    webkit_option_menu_close(menu);
    g_object_unref(menu);
}

void OptionMenu::Forget()
{
    focus_.Disconnect();
    openingPress_ = false;
    releasing_ = false;
    if (!menu_) return;
    closed_.Disconnect();
    webkit_option_menu_close(menu_);
    g_object_unref(menu_);
    menu_ = nullptr;
}

}  // namespace browser
