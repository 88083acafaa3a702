#include "forms/TForm.h"

#include "core/TitleBarReach.h"
#include "forms/Application.h"
#include "forms/FrameExtents.h"
#include "forms/Signal.h"
#include "forms/TStatusBar.h"
#include "forms/ToolkitLimits.h"
#include "forms/WindowSystem.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace forms {

TForm::TForm(TApplication*, const TFormDesign& design)
    : design_(design.Bounds),
      autoSize_(design.AutoSize),
      left_(design.Bounds.Left),
      top_(design.Bounds.Top),
      width_(design.AutoSize ? design.ClientWidth : design.Bounds.Width),
      height_(design.AutoSize ? design.ClientHeight : design.Bounds.Height),
      placesWindow_(ProgramPlacesWindows())
{
    window_.set_title(design.Caption);
    window_.set_gravity(Gdk::GRAVITY_NORTH_WEST);
    window_.add(client_);
    client_.show();
    MoveNative();
    ApplyNativeSize();
    window_.signal_configure_event().connect(Dispatched(this, &TForm::OnConfigure, false), false);
    window_.signal_map_event().connect(Dispatched(this, &TForm::OnMap, false), false);
    window_.add_events(Gdk::PROPERTY_CHANGE_MASK);
    window_.signal_property_notify_event().connect(Dispatched(this, &TForm::OnProperty, false), false);
    window_.signal_window_state_event().connect(Dispatched(this, &TForm::OnWindowState, false), false);
    window_.signal_delete_event().connect(Dispatched(this, &TForm::OnDelete, true));
}

TForm::~TForm() = default;

void TForm::DockBottom(TStatusBar& bar)
{
    bottomDocked_.push_back(&bar);
    bar.Dock(ClientWidth(), ClientHeight());
}

void TForm::SetLeft(int value)
{
    left_ = value;
    MoveNative();
}

void TForm::SetTop(int value)
{
    top_ = value;
    MoveNative();
}

void TForm::MoveNative() { window_.move(ToolkitPosition(left_), ToolkitPosition(top_)); }

void TForm::SetWidth(int value)
{
    if (value == width_) return;
    width_ = value;
    ApplyNativeSize();
    SizeChanged();
}

void TForm::SetHeight(int value)
{
    if (value == height_) return;
    height_ = value;
    ApplyNativeSize();
    SizeChanged();
}

void TForm::ApplyNativeSize()
{
    const ScreenSize screen = LargestUsefulSize();
    const int width = ToolkitSize(ClientWidth(), 1, screen.Width);
    const int height = ToolkitSize(ClientHeight(), 1, screen.Height);
    superseded_ = requested_ ? *requested_ : reported_;
    requested_ = Size{width, height};
    window_.resize(width, height);
}

void TForm::SizeChanged()
{
    for (TStatusBar* bar : bottomDocked_) bar->Dock(ClientWidth(), ClientHeight());
    if (OnResize) OnResize(this);
}

bool TForm::WindowManagerDecidesSize() const
{
    if (stateChanging_) return true;
    auto gdk = window_.get_window();
    return gdk && (gdk->get_state() & (Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN));
}

void TForm::LearnFrameExtents()
{
    const std::optional<FrameExtents> extents = ReportedFrameExtents(window_.get_window());
    if (!extents) return;  // nothing reported (yet): the client area is the whole window
    // The window manager counts the X server's pixels, the toolkit logical
    // ones (GDK_SCALE times larger). Part of a logical pixel of frame counts
    // as a whole, so that a client area asked for with it never makes the
    // outer rectangle larger than the form's.
    deviceFrame_ = {std::max(0, extents->Left + extents->Right), std::max(0, extents->Top + extents->Bottom)};
    const int scale = Scale();
    const int frameWidth = (deviceFrame_.first + scale - 1) / scale;
    const int frameHeight = (deviceFrame_.second + scale - 1) / scale;
    if (frameWidth == frameWidth_ && frameHeight == frameHeight_) return;
    if (autoSize_ || WindowManagerDecidesSize()) {
        // The client area keeps its size, the outer size follows the frame:
        // a dialog is designed by its client area, and while maximising or
        // restoring the window system decides the client size.
        width_ = core::Saturated(std::int64_t{width_} + frameWidth - frameWidth_);
        height_ = core::Saturated(std::int64_t{height_} + frameHeight - frameHeight_);
        frameWidth_ = frameWidth;
        frameHeight_ = frameHeight;
        return;
    }
    // The outer size is what the program set (the placement file's size is
    // the outer one) and stays; the client area gives way. A frame that
    // changes later, a theme's, does the same, so the outer size never
    // changes by itself.
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    ApplyNativeSize();
    if (shownBefore_) SizeChanged();
}

bool TForm::OnMap(GdkEventAny*)
{
    LearnFrameExtents();
    // The window manager has placed the window: what it does from now on,
    // it does for the person using it. A maximise of its own came before
    // the map and was undone as it came; the live state is not read here, as
    // it may already hold a maximise the person asked for after the map,
    // whose report the toolkit read from the same batch of events.
    placing_ = false;
    return false;
}

bool TForm::SizedByWindowSystem() const
{
    auto gdk = window_.get_window();
    return gdk && (gdk->get_state() &
                   (Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN | Gdk::WINDOW_STATE_TILED));
}

void TForm::UndoWindowManagerMaximise()
{
    if (restoring_) return;
    restoring_ = true;
    window_.unmaximize();
}

bool TForm::OnDelete(GdkEventAny*)
{
    Close();
    return true;  // Close decides whether the window goes
}

void TForm::FollowFrame()
{
    LearnFrameExtents();
    if (!placesWindow_) return;  // the position cannot be read: the form's stays
    int x = 0, y = 0;
    window_.get_position(x, y);
    left_ = x;
    top_ = y;
}

bool TForm::OnProperty(GdkEventProperty* event)
{
    // The window manager can change the frame (maximising takes its borders
    // away) without moving the client area, so with no configure event.
    if (window_.get_mapped() && event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"))
        FollowFrame();
    return false;
}

TForm::Size TForm::NativeSize(const GdkEventConfigure* event) const
{
    if (placesWindow_) return {event->width, event->height};
    // The window's surface holds the frame the toolkit draws itself (its
    // shadow and title bar) where the window system draws none; the size the
    // toolkit gives without it is the one it takes back in a resize.
    int width = 0, height = 0;
    window_.get_size(width, height);
    return {width, height};
}

int TForm::Scale() const
{
    auto gdk = window_.get_window();
    return gdk ? std::max(1, gdk->get_scale_factor()) : 1;
}

TForm::Size TForm::OuterSize(Size client)
{
    const int scale = Scale();
    if (scale == 1) return {client.first + frameWidth_, client.second + frameHeight_};
    // The outer rectangle in the window manager's pixels, made logical: a
    // screen of 1600 x 1200 pixels maximised at scale 2 is 800 x 600,
    // whatever the frame. The toolkit's logical client size is rounded up:
    // the X server's own tells which size it came from.
    Size device{client.first * scale, client.second * scale};
    if (const auto now = DeviceClientSize(window_.get_window())) {
        if ((now->first + scale - 1) / scale == client.first) device.first = now->first;
        if ((now->second + scale - 1) / scale == client.second) device.second = now->second;
    }
    return {(device.first + deviceFrame_.first + scale - 1) / scale,
            (device.second + deviceFrame_.second + scale - 1) / scale};
}

bool TForm::OnConfigure(GdkEventConfigure* event)
{
    if (!window_.get_mapped()) return false;
    FollowFrame();

    const Size size = NativeSize(event);
    reported_ = size;
    if (requested_) {
        if (size != *requested_ && size == superseded_) return false;  // sent before the request was handled
        requested_.reset();
    }
    stateChanging_ = false;
    if (!SizedByWindowSystem()) normalSize_ = size;
    const auto [width, height] = OuterSize(size);
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    SizeChanged();
    return false;
}

bool TForm::OnWindowState(GdkEventWindowState* event)
{
    // Maximising, restoring or going full screen: the window system decides
    // the size now, and whatever it reports next is the size.
    constexpr auto decided = GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
    if (event->changed_mask & decided) {
        requested_.reset();
        stateChanging_ = true;
    }
    if (!(event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)) return false;
    if (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) {
        // A window manager may maximise a new window that is as large as the
        // screen, or nearly, on its own; the window opens as it was saved.
        // Only such a window: the report of a maximise the person asks for
        // as soon as the window shows can reach the toolkit before that of
        // the map.
        if (placing_ && CoversMostOfTheScreen(placed_)) UndoWindowManagerMaximise();
    } else if (restoring_) {
        restoring_ = false;
        left_ = placed_.Left;
        top_ = placed_.Top;
        width_ = placed_.Width;
        height_ = placed_.Height;
        ApplyNativeSize();
        MoveNative();
        // Straight to the window system as well: the toolkit sends no request
        // for the size it asked for last, whatever the window manager has
        // made of it since.
        if (auto gdk = window_.get_window(); gdk && placesWindow_)
            gdk->move_resize(ToolkitPosition(left_), ToolkitPosition(top_), requested_->first,
                             requested_->second);
        SizeChanged();
    }
    return false;
}

bool TForm::CoversMostOfTheScreen(const TBounds& bounds) const
{
    auto display = Gdk::Display::get_default();
    auto monitor = display ? display->get_monitor_at_point(bounds.Left + bounds.Width / 2,
                                                           bounds.Top + bounds.Height / 2)
                           : Glib::RefPtr<Gdk::Monitor>();
    if (!monitor) return true;
    Gdk::Rectangle area;
    monitor->get_workarea(area);
    // Window managers that maximise a new window on their own do so from
    // four fifths of the work area on; frames and panels make a margin.
    const double covered = double(bounds.Width) * bounds.Height;
    return covered >= 0.6 * double(area.get_width()) * area.get_height();
}

bool TForm::TitleBarOnAWorkArea() const
{
    auto display = Gdk::Display::get_default();
    if (!display) return true;
    std::vector<core::ScreenRect> areas;
    for (int i = 0; i < display->get_n_monitors(); ++i) {
        Gdk::Rectangle area;
        display->get_monitor(i)->get_workarea(area);
        areas.push_back({area.get_x(), area.get_y(), area.get_width(), area.get_height()});
    }
    return core::TitleBarReachable({left_, top_, width_, height_}, areas);
}

void TForm::Show()
{
    if (!shownBefore_) {
        // The window manager's frame is known before the window is mapped,
        // so that it is mapped at its final size: its frame is the outer
        // rectangle from the first frame on, and no window manager has a
        // reason to push it back inside the screen.
        gtk_widget_realize(GTK_WIDGET(window_.gobj()));
        if (AskFrameExtents(window_.get_window(), std::chrono::seconds(2))) LearnFrameExtents();
        placing_ = true;
    }
    // Where the program cannot place its window, the position is only kept
    // for the next start on a window system that can.
    if (placesWindow_ && !window_.get_visible() && !TitleBarOnAWorkArea()) {
        left_ = design_.Left;
        top_ = design_.Top;
    }
    placed_ = {left_, top_, width_, height_};
    normalSize_ = {ClientWidth(), ClientHeight()};
    MoveNative();
    window_.show();
    // Showing a window for the first time notifies its size once, as the
    // window system does when the window first appears.
    if (!shownBefore_) {
        shownBefore_ = true;
        SizeChanged();
    }
}

void TForm::Close()
{
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    // A close already under way (its handler showing a box, say) finishes on
    // its own: asking again must not run the close handler a second time.
    if (closing_) return;
    // The close handler saves where the window is: ask the window system
    // now, since its last report can lag behind a window manager that has
    // just placed the window. Minimised or maximised, the rectangle the
    // reports gave stays.
    auto gdk = window_.get_window();
    const bool mapped = gdk && window_.get_mapped();
    if (placesWindow_ && mapped &&
        !(gdk->get_state() &
          (Gdk::WINDOW_STATE_ICONIFIED | Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN))) {
        int x = 0, y = 0;
        window_.get_position(x, y);
        left_ = x;
        top_ = y;
    }
    // Where the position cannot be read, a maximised rectangle would pair the
    // screen's size with a position the window never had: the size from
    // before is kept, as a full screen's is.
    if (!placesWindow_ && mapped && SizedByWindowSystem()) {
        std::tie(width_, height_) = OuterSize(normalSize_);
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        closing_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{closing_};
        OnClose(this, action);
    }
    if (action == TCloseAction::caNone) return;
    window_.hide();
    if (Application->MainForm() == this) Application->Terminate();
}

int TForm::ShowModal()
{
    if (Application->Ending()) return mrCancel;  // ending on a signal: nobody is there to answer
    TForm* main = Application->MainForm();
    if (main && main != this) window_.set_transient_for(main->Window());
    window_.set_modal(true);
    // A screen reader announces a form shown modally as a dialog, not as
    // one more frame.
    atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(window_.gobj())), ATK_ROLE_DIALOG);
    modalResult_ = mrNone;
    modal_ = true;
    const bool first = !shownBefore_;
    Show();
    // The first opening starts on the first control in tab order that takes
    // the focus (showing may have put it there already); later openings keep
    // the control that had it.
    if (first && !window_.get_focus()) window_.child_focus(Gtk::DIR_TAB_FORWARD);
    window_.present();
    while (modalResult_ == mrNone && !Application->Terminated()) g_main_context_iteration(nullptr, TRUE);
    modal_ = false;
    window_.hide();
    window_.set_modal(false);
    return modalResult_;
}

}  // namespace forms
