#pragma once

#include "browser/BrowserPane.h"

#include <gtkmm/drawingarea.h>

#include <optional>
#include <string>
#include <vector>

namespace browser {

// A pane for tests: records every call in order and reports the location it
// is told to.
class FakePane : public BrowserPane {
public:
    FakePane(forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder);
    Gtk::Widget& Widget() override { return area_; }

    void Navigate(const std::u16string& url) override;
    // Recorded as Navigate, and in `tuned` too.
    void Tune(const std::u16string& url) override;
    void GoBack() override { calls.push_back("GoBack"); }
    void GoForward() override { calls.push_back("GoForward"); }
    void Refresh() override { calls.push_back("Refresh"); }
    std::u16string LocationURL() override;
    void SetBounds(int left, int top, int width, int height) override;

    // Delivers DownloadComplete the way the engine does: through the
    // dispatch point.
    void FireDownloadComplete();

    // "Navigate:<url as UTF-8>" ("Navigate:<null>" for a null address),
    // "GoBack", "GoForward", "Refresh", "LocationURL", "SetBounds:l,t,w,h".
    std::vector<std::string> calls;
    std::vector<std::u16string> navigated;
    std::vector<std::u16string> tuned;  // the navigations that were a channel's
    std::u16string location;
    // When set, reading the location throws this OLE error message.
    std::optional<std::string> locationError;

private:
    Gtk::DrawingArea area_;
};

}  // namespace browser
