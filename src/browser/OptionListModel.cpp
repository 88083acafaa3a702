/*
 * Presents an engine menu to GTK as a flat, read-only tree model, without copying its items. An
 * iterator carries just a row number in user_data, and Point is where a row number is checked and
 * turned into a valid iterator. The functions that move between rows hand Point the row they want,
 * or the row count when there is none. Value then reads the item from the menu each time a cell is
 * asked for. The number of rows is taken once, when NewOptionListModel makes the model, and no row
 * changes are signalled.
 */
#include "browser/OptionListModel.h"

#include <cstring>

namespace browser {
namespace {

// A label is cut to this many characters before it meets the list: it is
// ellipsized far sooner anyway, and a page's megabyte of text would cost
// its layout on every draw.
constexpr glong kLabelCharacters = 500;

// Returns a new string that the caller must free, also for a null label. Characters are counted,
// not bytes: 600 bytes of two-byte letters are 300 characters and stay whole, while 501 plain
// letters become the first 500 and an ellipsis.
gchar* ShortLabel(const char* label)
{
    if (!label) return g_strdup("");
    // A text never has more characters than bytes, so the cheap byte length settles short labels
    // without decoding them.
    if (std::strlen(label) <= static_cast<std::size_t>(kLabelCharacters) ||
        g_utf8_strlen(label, -1) <= kLabelCharacters)
        return g_strdup(label);
    gchar* cut = g_utf8_substring(label, 0, kLabelCharacters);
    gchar* shortened = g_strconcat(cut, "\u2026", nullptr);
    g_free(cut);
    return shortened;
}

struct OptionListModel {
    // Must stay the first member: the casts between GObject, GtkTreeModel and this struct rely on
    // the shared address.
    GObject parent;
    WebKitOptionMenu* menu;
    guint count;
    gint stamp;
};

struct OptionListModelClass {
    GObjectClass parent;
};

void InitTreeModel(GtkTreeModelIface* iface) noexcept;

G_DEFINE_TYPE_WITH_CODE(OptionListModel, option_list_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, InitTreeModel))

OptionListModel* Model(GtkTreeModel* model) { return reinterpret_cast<OptionListModel*>(model); }

guint Index(GtkTreeIter* iter) { return GPOINTER_TO_UINT(iter->user_data); }

// Fills the iterator for a row in range; otherwise marks it invalid with stamp 0 and returns
// FALSE. With 3 rows, index 2 succeeds and index 3 fails, which is why callers pass the count
// itself to say "no such row".
gboolean Point(GtkTreeModel* model, GtkTreeIter* iter, guint index)
{
    if (index >= Model(model)->count) {
        iter->stamp = 0;
        return FALSE;
    }
    iter->stamp = Model(model)->stamp;
    iter->user_data = GUINT_TO_POINTER(index);
    return TRUE;
}

void Dispose(GObject* object) noexcept
{
    auto* self = reinterpret_cast<OptionListModel*>(object);
    // Also sets the pointer to null, as GObject may run dispose more than once.
    g_clear_object(&self->menu);
    G_OBJECT_CLASS(option_list_model_parent_class)->dispose(object);
}

void option_list_model_class_init(OptionListModelClass* type) { G_OBJECT_CLASS(type)->dispose = &Dispose; }

// The low bit is forced on so that the stamp can never be 0, the mark of an invalid iterator.
void option_list_model_init(OptionListModel* self) { self->stamp = static_cast<gint>(g_random_int()) | 1; }

GtkTreeModelFlags Flags(GtkTreeModel*) noexcept
{
    // Iterators persist because they hold only a row number, and rows are neither added nor
    // removed.
    return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
}

gint Columns(GtkTreeModel*) noexcept { return kOptionColumns; }

GType ColumnType(GtkTreeModel*, gint column) noexcept
{
    switch (column) {
    case kOptionLabel:
        return G_TYPE_STRING;
    case kOptionChoosable:
        return G_TYPE_BOOLEAN;
    default:
        return G_TYPE_UINT;
    }
}

gboolean IterAt(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) noexcept
{
    // Rows have no children, so a path of any other depth names nothing here.
    if (gtk_tree_path_get_depth(path) != 1) return FALSE;
    return Point(model, iter, static_cast<guint>(gtk_tree_path_get_indices(path)[0]));
}

GtkTreePath* PathOf(GtkTreeModel*, GtkTreeIter* iter) noexcept
{
    return gtk_tree_path_new_from_indices(static_cast<gint>(Index(iter)), -1);
}

// The iterator must come from a successful Point, since its index goes to the menu unchecked. GTK
// passes the value uninitialized and clears it afterwards.
void Value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) noexcept
{
    const guint index = Index(iter);
    WebKitOptionMenuItem* item = webkit_option_menu_get_item(Model(model)->menu, index);
    g_value_init(value, ColumnType(model, column));
    switch (column) {
    case kOptionLabel:
        // The value takes over the string ShortLabel allocated, so it is not freed here.
        g_value_take_string(value, ShortLabel(webkit_option_menu_item_get_label(item)));
        break;
    case kOptionItem:
        g_value_set_uint(value, index);
        break;
    case kOptionChoosable:
        g_value_set_boolean(
            value, webkit_option_menu_item_is_enabled(item) && !webkit_option_menu_item_is_group_label(item));
        break;
    case kOptionIndent:
        g_value_set_uint(value, webkit_option_menu_item_is_group_child(item) ? 16 : 6);
        break;
    default:
        break;
    }
}

gboolean Next(GtkTreeModel* model, GtkTreeIter* iter) noexcept { return Point(model, iter, Index(iter) + 1); }

gboolean Previous(GtkTreeModel* model, GtkTreeIter* iter) noexcept
{
    return Index(iter) == 0 ? Point(model, iter, Model(model)->count) : Point(model, iter, Index(iter) - 1);
}

// A null parent stands for the root, whose first child is row 0; a real row has none, so the count
// makes Point fail.
gboolean Children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) noexcept
{
    return parent ? Point(model, iter, Model(model)->count) : Point(model, iter, 0);
}

gboolean HasChild(GtkTreeModel*, GtkTreeIter*) noexcept { return FALSE; }

gint ChildCount(GtkTreeModel* model, GtkTreeIter* iter) noexcept
{
    return iter ? 0 : static_cast<gint>(Model(model)->count);
}

gboolean NthChild(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) noexcept
{
    // A negative n is caught before the cast to unsigned. In a menu of 3 items, n = 2 gives the
    // last row, while n = 3 and n = -1 both fail.
    return parent || n < 0 ? Point(model, iter, Model(model)->count)
                           : Point(model, iter, static_cast<guint>(n));
}

gboolean Parent(GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*) noexcept
{
    iter->stamp = 0;
    return FALSE;
}

void InitTreeModel(GtkTreeModelIface* iface) noexcept
{
    iface->get_flags = &Flags;
    iface->get_n_columns = &Columns;
    iface->get_column_type = &ColumnType;
    iface->get_iter = &IterAt;
    iface->get_path = &PathOf;
    iface->get_value = &Value;
    iface->iter_next = &Next;
    iface->iter_previous = &Previous;
    iface->iter_children = &Children;
    iface->iter_has_child = &HasChild;
    iface->iter_n_children = &ChildCount;
    iface->iter_nth_child = &NthChild;
    iface->iter_parent = &Parent;
}

}  // namespace

// The caller owns the returned reference. The model keeps its own reference to the menu until it
// is disposed of, so rows can still be read after the caller lets the menu go.
GtkTreeModel* NewOptionListModel(WebKitOptionMenu* menu)
{
    auto* model = reinterpret_cast<OptionListModel*>(g_object_new(option_list_model_get_type(), nullptr));
    model->menu = WEBKIT_OPTION_MENU(g_object_ref(menu));
    model->count = webkit_option_menu_get_n_items(menu);
    return GTK_TREE_MODEL(model);
}

}  // namespace browser
