#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace browser {

// The engine's own block on every document whose address holds user info
// ("http://name@host/"), in any frame. The pane's navigation decision
// cannot tell a sub-frame's navigation from the top frame's; the engine's
// block leaves a sub-frame empty and fails the top frame's load, and only
// the top frame's failure reaches the pane, which then shows its page.
//
// Compiled once for the process into `store` (a folder); `ready` runs
// once the block is in `view`'s content manager, told whether it is: it
// cannot be made when the folder cannot be written, and the pane then
// refuses such addresses itself, for any frame.
void BlockUserInfoDocuments(WebKitWebView* view, const std::string& store,
                            std::function<void(bool blocked)> ready);

}  // namespace browser
