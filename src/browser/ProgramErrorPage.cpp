#include "browser/ProgramErrorPage.h"

#include "core/ErrorPage.h"
#include "forms/Messages.h"

#include <utility>

namespace browser {

namespace {

// An address of megabytes is shown, and named to the engine, by its start:
// the engine's processes would take seconds over it (it stays whole for the
// pane's location).
constexpr std::size_t kLongestShown = 4096;

std::string Start(const std::string& address)
{
    if (address.size() <= kLongestShown) return address;
    std::size_t end = kLongestShown;
    while (end > 0 && (static_cast<unsigned char>(address[end]) & 0xC0) == 0x80) --end;  // a whole character
    return address.substr(0, end);
}

}  // namespace

void ProgramErrorPage::Show(const std::string& address, const std::string& reason)
{
    const std::string shown = Start(address);
    ShowOwn(address, core::ErrorPageHtml(forms::messages::PageCannotBeShown(),
                                         shown.size() < address.size() ? shown + "…" : shown, reason));
}

void ProgramErrorPage::ShowOwn(const std::string& address, const std::string& html)
{
    failedAddress_ = address;
    requested_ = true;
    webkit_web_view_load_alternate_html(view_, html.c_str(), Start(address).c_str(), nullptr);
}

void ProgramErrorPage::LoadChanged(WebKitLoadEvent event)
{
    if (event != WEBKIT_LOAD_STARTED) return;
    // The page's own load keeps the failed address; any other load is a
    // page of its own.
    if (!std::exchange(requested_, false)) failedAddress_.clear();
}

}  // namespace browser
