#pragma once

#include "browser/BrowserPane.h"
#include "forms/Connection.h"
#include "forms/OneShot.h"

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace browser {

// Loads the web engine for every pane made by one LateEnginePaneFactory,
// once: `load` gives the maker of the engine's panes (LoadEnginePanes).
class EngineLoad {
public:
    explicit EngineLoad(std::function<BrowserPaneFactory()> load) : load_(std::move(load)) {}
    // Throws what the load throws; asked again, it tries again.
    const BrowserPaneFactory& Panes();

private:
    std::function<BrowserPaneFactory()> load_;
    BrowserPaneFactory panes_;
};

// The pane the window holds from the start, standing in the engine's
// pane's place until the engine is loaded. The engine's pane is made
// once the window has been drawn on screen (at the next main-loop turn
// after that), so that the window appears without waiting for the
// engine's libraries and is never a blank frame while they load; or at
// once, when a history step or a reload wants the engine before then.
//
// Until then it keeps the last address asked for, its bounds and its
// names; the engine's pane takes them over in its place. From then on
// every call passes through, and the engine pane's events are raised as
// this pane's own. When the engine cannot be loaded, the error is shown
// (once, through the dispatch point) and the pane stays empty.
class LateEnginePane : public BrowserPane {
public:
    LateEnginePane(forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder,
                   std::shared_ptr<EngineLoad> engine);
    Gtk::Widget& Widget() override { return pane_ ? pane_->Widget() : standIn_; }
    void SetBounds(int left, int top, int width, int height) override;
    void SetAccessibleName(const std::string& name) override;
    void SetAccessibleDescription(const std::string& description) override;

    void Navigate(const std::u16string& url) override;
    void Tune(const std::u16string& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    std::u16string LocationURL() override;

    // The engine's pane, once it is there (for tests).
    BrowserPane* EnginePane() const { return pane_.get(); }

private:
    void StandInMapped();
    bool WindowMapped(GdkEventAny* event);
    bool WindowDrawn(const Cairo::RefPtr<Cairo::Context>& context);
    // Makes the engine's pane now, unless it is there or failed to come.
    BrowserPane* PaneMadeNow();
    void MakePane();
    // Hands a navigation or a channel on to the engine's pane, or holds it.
    void Load(const std::u16string& url, bool tuned);

    forms::PixelFixed& parent_;
    std::shared_ptr<EngineLoad> engine_;
    Gtk::Box standIn_;
    std::unique_ptr<BrowserPane> pane_;
    bool failed_ = false;
    std::optional<std::u16string> held_;
    bool heldTuned_ = false;  // the held address is a channel's
    std::optional<std::string> name_;
    std::optional<std::string> description_;
    forms::OneShot load_;
    // Last, so that they end first.
    forms::Connection standInMapped_;
    forms::Connection windowMapped_;
    forms::Connection windowDrawn_;
};

// Makes LateEnginePanes that share one engine, loaded by `load`.
BrowserPaneFactory LateEnginePaneFactory(std::function<BrowserPaneFactory()> load);

}  // namespace browser
