#include "browser/UserInfoBlock.h"

#include "forms/Dispatch.h"
#include "forms/GObjectPtr.h"

#include <cstring>
#include <utility>
#include <vector>

namespace browser {
namespace {

// The engine matches a document's parsed address, whose host is always
// followed by "/": an "@" before the first "/" after the scheme's is in the
// user info.
constexpr const char* kRules =
    R"([{"trigger":{"url-filter":"^https?://[^/]*@","resource-type":["document"]},)"
    R"("action":{"type":"block"}}])";

struct Waiting {
    forms::GObjectPtr<WebKitWebView> view;
    std::function<void(bool)> ready;
};

struct Block {
    WebKitUserContentFilter* filter = nullptr;  // kept for the process's life
    bool done = false;
    bool compiling = false;
    std::vector<Waiting> waiting;
};

Block& Shared()
{
    static Block block;
    return block;
}

void Apply(WebKitWebView* view)
{
    // A view whose pane went while it waited may have let its manager go.
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (Shared().filter && manager) webkit_user_content_manager_add_filter(manager, Shared().filter);
}

void Compiled(GObject* store, GAsyncResult* result, gpointer)
{
    Block& block = Shared();
    GError* error = nullptr;
    block.filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    g_clear_error(&error);
    g_object_unref(store);
    block.done = true;
    block.compiling = false;
    std::vector<Waiting> waiting = std::exchange(block.waiting, {});
    for (Waiting& each : waiting) {
        Apply(each.view.get());
        forms::Dispatch([&] { each.ready(block.filter != nullptr); });
    }
}

}  // namespace

void BlockUserInfoDocuments(WebKitWebView* view, const std::string& store, std::function<void(bool)> ready)
{
    Block& block = Shared();
    if (block.done) {
        Apply(view);
        ready(block.filter != nullptr);
        return;
    }
    block.waiting.push_back(
        {forms::GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(view))), std::move(ready)});
    if (block.compiling) return;
    block.compiling = true;
    GBytes* rules = g_bytes_new_static(kRules, std::strlen(kRules));
    webkit_user_content_filter_store_save(webkit_user_content_filter_store_new(store.c_str()), "user-info",
                                          rules, nullptr, Compiled, nullptr);
    g_bytes_unref(rules);
}

}  // namespace browser
