#include "browser/LateEnginePane.h"

#include "forms/Exceptions.h"
#include "forms/Messages.h"
#include "forms/Signal.h"

#include <gdkmm/display.h>

#include <utility>

namespace browser {

const BrowserPaneFactory& EngineLoad::Panes()
{
    if (!panes_) panes_ = load_();
    return panes_;
}

LateEnginePane::LateEnginePane(forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder,
                               std::shared_ptr<EngineLoad> engine)
    : BrowserPane(parent, bounds, tabOrder), parent_(parent), engine_(std::move(engine))
{
    standInMapped_ =
        forms::Connect(standIn_.signal_map(), forms::Dispatched(this, &LateEnginePane::StandInMapped));
    Attach();
}

void LateEnginePane::StandInMapped()
{
    if (pane_ || failed_ || load_.Pending() || windowMapped_.Connected() || windowDrawn_.Connected()) return;
    Gtk::Widget* window = standIn_.get_toplevel();
    if (!window || !window->get_is_toplevel()) return;
    // On screen once the window system has mapped the window (an X server
    // reports it), not when the toolkit has asked for it.
    const Glib::RefPtr<Gdk::Window> native = window->get_window();
    if (native && !(native->get_state() & Gdk::WINDOW_STATE_WITHDRAWN)) {
        WindowMapped(nullptr);
        return;
    }
    windowMapped_ = forms::Connect(window->signal_map_event(),
                                   forms::Dispatched(this, &LateEnginePane::WindowMapped, false));
}

bool LateEnginePane::WindowMapped(GdkEventAny*)
{
    windowMapped_.Disconnect();
    // The frame drawn after the map is the first one the viewer sees: a
    // compositing window manager shows the window only once it is drawn.
    windowDrawn_ = forms::Connect(standIn_.get_toplevel()->signal_draw(),
                                  forms::Dispatched(this, &LateEnginePane::WindowDrawn, false), true);
    standIn_.queue_draw();
    return false;
}

bool LateEnginePane::WindowDrawn(const Cairo::RefPtr<Cairo::Context>&)
{
    windowDrawn_.Disconnect();
    load_.Later([this] { MakePane(); });
    return false;
}

BrowserPane* LateEnginePane::PaneMadeNow()
{
    if (!pane_ && !failed_) MakePane();
    return pane_.get();
}

void LateEnginePane::MakePane()
{
    load_.Cancel();
    windowMapped_.Disconnect();
    windowDrawn_.Disconnect();
    // What the window has drawn goes to the screen before the load holds
    // the program up.
    if (const Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default()) display->flush();
    std::unique_ptr<BrowserPane> pane;
    try {
        pane = engine_->Panes()(parent_, Bounds(), TabOrder());
    } catch (...) {
        failed_ = true;  // shown once; the pane stays empty
        throw;
    }
    pane_ = std::move(pane);
    // Out of the window, not only hidden: a screen reader would meet a
    // second pane of the same name.
    Detach();
    if (name_) pane_->SetAccessibleName(*name_);
    if (description_) pane_->SetAccessibleDescription(*description_);
    pane_->OnDownloadComplete = [this](forms::TObject*) {
        if (OnDownloadComplete) OnDownloadComplete(this);
    };
    pane_->OnEnterFullScreen = [this](forms::TObject*) {
        if (OnEnterFullScreen) OnEnterFullScreen(this);
    };
    pane_->OnLeaveFullScreen = [this](forms::TObject*) {
        if (OnLeaveFullScreen) OnLeaveFullScreen(this);
    };
    if (held_) {
        const std::u16string url = std::move(*held_);
        held_.reset();
        Load(url, heldTuned_);
    }
}

void LateEnginePane::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    if (pane_) pane_->SetBounds(left, top, width, height);
}

void LateEnginePane::SetAccessibleName(const std::string& name)
{
    name_ = name;
    if (pane_)
        pane_->SetAccessibleName(name);
    else
        TControl::SetAccessibleName(name);
}

void LateEnginePane::SetAccessibleDescription(const std::string& description)
{
    description_ = description;
    if (pane_)
        pane_->SetAccessibleDescription(description);
    else
        TControl::SetAccessibleDescription(description);
}

void LateEnginePane::Navigate(const std::u16string& url) { Load(url, false); }

void LateEnginePane::Tune(const std::u16string& url) { Load(url, true); }

void LateEnginePane::Load(const std::u16string& url, bool tuned)
{
    // The last address asked for before the engine is there is the one it loads.
    if (!pane_) {
        held_ = url;
        heldTuned_ = tuned;
    } else if (tuned) {
        pane_->Tune(url);
    } else {
        pane_->Navigate(url);
    }
}

void LateEnginePane::GoBack()
{
    if (BrowserPane* pane = PaneMadeNow()) pane->GoBack();
}

void LateEnginePane::GoForward()
{
    if (BrowserPane* pane = PaneMadeNow()) pane->GoForward();
}

void LateEnginePane::Refresh()
{
    if (BrowserPane* pane = PaneMadeNow()) pane->Refresh();
}

std::u16string LateEnginePane::LocationURL()
{
    // No page is on show before the engine is there, nor ever without it:
    // an empty address would be taken for the page's own (and stored).
    if (!pane_) throw forms::EOleError(forms::messages::NoPageLocation());
    return pane_->LocationURL();
}

BrowserPaneFactory LateEnginePaneFactory(std::function<BrowserPaneFactory()> load)
{
    auto engine = std::make_shared<EngineLoad>(std::move(load));
    return [engine](forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder) {
        return std::make_unique<LateEnginePane>(parent, bounds, tabOrder, engine);
    };
}

}  // namespace browser
