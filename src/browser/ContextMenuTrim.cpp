#include "browser/ContextMenuTrim.h"

#include "core/PageAddress.h"

#include <algorithm>
#include <vector>

namespace browser {
namespace {

// Takes out of `menu` every item with one of `actions`.
void RemoveItems(WebKitContextMenu* menu, std::initializer_list<WebKitContextMenuAction> actions)
{
    std::vector<WebKitContextMenuItem*> doomed;
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (std::find(actions.begin(), actions.end(), webkit_context_menu_item_get_stock_action(entry)) !=
            actions.end())
            doomed.push_back(entry);
    }
    for (WebKitContextMenuItem* entry : doomed) webkit_context_menu_remove(menu, entry);
}

// The items for one address the menu is about: those that open it, kept
// for a web address, and those that save it, kept where a download may
// come from.
void Trim(WebKitContextMenu* menu, const gchar* uri, std::initializer_list<WebKitContextMenuAction> open,
          std::initializer_list<WebKitContextMenuAction> save)
{
    if (!uri) return;
    if (!core::IsWebAddress(uri)) RemoveItems(menu, open);
    if (!core::MayDownloadFrom(uri)) RemoveItems(menu, save);
}

}  // namespace

bool ContextMenuTrim::ContextMenu(WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit)
{
    if (webkit_hit_test_result_context_is_link(hit))
        Trim(menu, webkit_hit_test_result_get_link_uri(hit),
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW},
             {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK});
    if (webkit_hit_test_result_context_is_image(hit))
        Trim(menu, webkit_hit_test_result_get_image_uri(hit),
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW},
             {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK});
    if (webkit_hit_test_result_context_is_media(hit))
        Trim(menu, webkit_hit_test_result_get_media_uri(hit),
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
              WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW},
             {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
              WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK});
    return false;  // the engine shows the menu
}

}  // namespace browser
