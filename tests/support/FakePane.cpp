/*
 * Stands in for the web engine in tests: calls on the pane become text entries in one list, and
 * the location it reports comes from fields a test sets.
 */
#include "support/FakePane.h"

#include "core/CodePage.h"
#include "forms/Dispatch.h"
#include "forms/Exceptions.h"

namespace browser {

FakePane::FakePane(forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder)
    : BrowserPane(parent, bounds, tabOrder)
{
    // By now `area_` is constructed and Widget() resolves to this class, which is not yet so in
    // the base constructor.
    Attach();
}

void FakePane::Navigate(const std::u16string& url)
{
    calls.push_back("Navigate:" + (url.empty() ? std::string("<null>") : core::WideToUtf8(url)));
    navigated.push_back(url);
}

void FakePane::Tune(const std::u16string& url)
{
    // One Tune therefore adds an entry to `tuned`, `navigated` and `calls` alike.
    tuned.push_back(url);
    Navigate(url);
}

std::u16string FakePane::LocationURL()
{
    // Recorded before the throw, so a failed read still counts.
    calls.push_back("LocationURL");
    if (locationError) throw forms::EOleException(*locationError);
    return location;
}

void FakePane::SetBounds(int left, int top, int width, int height)
{
    calls.push_back("SetBounds:" + std::to_string(left) + "," + std::to_string(top) + "," +
                    std::to_string(width) + "," + std::to_string(height));
    BrowserPane::SetBounds(left, top, width, height);
}

void FakePane::FireDownloadComplete()
{
    forms::Dispatch([this] {
        // An unset handler is skipped.
        if (OnDownloadComplete) OnDownloadComplete(this);
    });
}

}  // namespace browser
