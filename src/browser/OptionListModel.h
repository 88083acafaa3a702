#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace browser {

// The columns of a drop-down list's rows.
enum OptionColumn {
    kOptionLabel,      // string: the label, cut to a length a row can show
    kOptionItem,       // uint: the item's index in the engine's menu
    kOptionChoosable,  // boolean: an enabled option, not a group's label
    kOptionIndent,     // uint: pixels before the label, more in a group
    kOptionColumns
};

// A list model over the items of the engine's menu, read only as the list
// asks for a row: a list of a hundred thousand options costs nothing to
// make, and only the rows on show are read. Holds a reference to the menu.
GtkTreeModel* NewOptionListModel(WebKitOptionMenu* menu);

}  // namespace browser
