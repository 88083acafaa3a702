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
        if (process == Process::Fresh && !uri.empty())
            webkit_web_view_load_uri(view, uri.c_str());
        else
            webkit_web_view_reload(view);
        break;
    }
}

}  // namespace browser
