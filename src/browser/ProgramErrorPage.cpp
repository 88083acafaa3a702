#include "browser/ProgramErrorPage.h"

#include "core/ErrorPage.h"
#include "forms/Messages.h"

#include <utility>

namespace browser {

void ProgramErrorPage::Show(const std::string& address, const std::string& reason)
{
    ShowOwn(address, core::ErrorPageHtml(forms::messages::PageCannotBeShown(), address, reason));
}

void ProgramErrorPage::ShowOwn(const std::string& address, const std::string& html)
{
    failedAddress_ = address;
    requested_ = true;
    webkit_web_view_load_alternate_html(view_, html.c_str(), address.c_str(), nullptr);
}

void ProgramErrorPage::LoadChanged(WebKitLoadEvent event)
{
    if (event != WEBKIT_LOAD_STARTED) return;
    // The page's own load keeps the failed address; any other load is a
    // page of its own.
    if (!std::exchange(requested_, false)) failedAddress_.clear();
}

}  // namespace browser
