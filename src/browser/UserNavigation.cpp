/*
 * Turns a stored navigation into the matching engine call, and works out beforehand which address
 * it leads to, without moving the view.
 */
#include "browser/UserNavigation.h"

namespace browser {

void UserNavigation::CarryOut(WebKitWebView* view, Process process) const
{
    switch (kind) {
    case Kind::Load:
        webkit_web_view_load_uri(view, uri.c_str());
        break;
    case Kind::Back:
        webkit_web_view_go_back(view);
        break;
    case Kind::Forward:
        webkit_web_view_go_forward(view);
        break;
    case Kind::Reload:
        // With no address to load, even a fresh process falls back on the engine's reload.
        if (process == Process::Fresh && !uri.empty())
            webkit_web_view_load_uri(view, uri.c_str());
        else
            webkit_web_view_reload(view);
        break;
    }
}

std::string UserNavigation::Destination(WebKitWebView* view) const
{
    // Load and Reload carry their own address; a step's depends on the view's history at the time
    // of the call.
    if (kind != Kind::Back && kind != Kind::Forward) return uri;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
    WebKitBackForwardListItem* item = kind == Kind::Back ? webkit_back_forward_list_get_back_item(list)
                                                         : webkit_back_forward_list_get_forward_item(list);
    // On the first entry, Back finds no item, and the result is an empty string, never one built
    // from null.
    const gchar* address = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
    return address ? address : "";
}

}  // namespace browser
