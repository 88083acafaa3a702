#include "forms/WindowAgreement.h"

#include "core/Saturated.h"
#include "forms/FrameExtents.h"
#include "forms/Signal.h"
#include "forms/ToolkitLimits.h"
#include "forms/WaylandAgreement.h"
#include "forms/WindowSystem.h"
#include "forms/X11Agreement.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>
#include <chrono>

namespace forms {

std::unique_ptr<WindowAgreement> WindowAgreement::For(Gtk::Window& window, const TBounds& design,
                                                      const TBounds& start, bool autoSize,
                                                      std::function<void()> sizeChanged)
{
    if (ProgramPlacesWindows())
        return std::make_unique<X11Agreement>(window, design, start, autoSize, std::move(sizeChanged));
    return std::make_unique<WaylandAgreement>(window, design, start, autoSize, std::move(sizeChanged));
}

WindowAgreement::WindowAgreement(Gtk::Window& window, const TBounds& design, const TBounds& start,
                                 bool autoSize, std::function<void()> sizeChanged)
    : window_(window),
      design_(design),
      bounds_(start),
      autoSize_(autoSize),
      sizeChanged_(std::move(sizeChanged))
{
    window_.set_gravity(Gdk::GRAVITY_NORTH_WEST);
    MoveNative();
    ApplyNativeSize();
    window_.add_events(Gdk::PROPERTY_CHANGE_MASK);
    // The window can outlive the agreement by a moment: the connections end
    // with it.
    connections_.push_back(Connect(window_.signal_configure_event(),
                                   Dispatched(this, &WindowAgreement::OnConfigure, false), false));
    connections_.push_back(
        Connect(window_.signal_map_event(), Dispatched(this, &WindowAgreement::OnMap, false), false));
    connections_.push_back(Connect(window_.signal_property_notify_event(),
                                   Dispatched(this, &WindowAgreement::OnProperty, false), false));
    connections_.push_back(Connect(window_.signal_window_state_event(),
                                   Dispatched(this, &WindowAgreement::OnWindowState, false), false));
}

WindowAgreement::~WindowAgreement() = default;

int WindowAgreement::ClientWidth() const
{
    return core::Saturated(std::int64_t{bounds_.Width} - frameWidth_);
}

int WindowAgreement::ClientHeight() const
{
    return core::Saturated(std::int64_t{bounds_.Height} - frameHeight_);
}

void WindowAgreement::SetLeft(int value)
{
    bounds_.Left = value;
    MoveNative();
}

void WindowAgreement::SetTop(int value)
{
    bounds_.Top = value;
    MoveNative();
}

void WindowAgreement::SetWidth(int value)
{
    if (value == bounds_.Width) return;
    bounds_.Width = value;
    ApplyNativeSize();
    sizeChanged_();
}

void WindowAgreement::SetHeight(int value)
{
    if (value == bounds_.Height) return;
    bounds_.Height = value;
    ApplyNativeSize();
    sizeChanged_();
}

void WindowAgreement::MoveNative()
{
    window_.move(ToolkitPosition(bounds_.Left), ToolkitPosition(bounds_.Top));
}

void WindowAgreement::ApplyNativeSize()
{
    const ScreenSize screen = LargestUsefulSize();
    const int width = ToolkitSize(ClientWidth(), 1, screen.Width);
    const int height = ToolkitSize(ClientHeight(), 1, screen.Height);
    requests_.Asked({width, height});
    window_.resize(width, height);
}

bool WindowAgreement::WindowManagerDecidesSize() const
{
    if (stateChanging_) return true;
    auto gdk = window_.get_window();
    return gdk && (gdk->get_state() & (Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN));
}

bool WindowAgreement::SizedByWindowSystem() const
{
    auto gdk = window_.get_window();
    return gdk && (gdk->get_state() &
                   (Gdk::WINDOW_STATE_MAXIMIZED | Gdk::WINDOW_STATE_FULLSCREEN | Gdk::WINDOW_STATE_TILED));
}

void WindowAgreement::LearnFrameExtents()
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
        bounds_.Width = core::Saturated(std::int64_t{bounds_.Width} + frameWidth - frameWidth_);
        bounds_.Height = core::Saturated(std::int64_t{bounds_.Height} + frameHeight - frameHeight_);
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
    if (Phase() != WindowPhase::Hidden) sizeChanged_();
}

void WindowAgreement::FollowFrame()
{
    LearnFrameExtents();
    FollowPosition();
}

int WindowAgreement::Scale() const
{
    auto gdk = window_.get_window();
    return gdk ? std::max(1, gdk->get_scale_factor()) : 1;
}

WindowAgreement::Size WindowAgreement::OuterSize(Size client)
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

bool WindowAgreement::CoversMostOfTheScreen(const TBounds& bounds) const
{
    auto display = Gdk::Display::get_default();
    auto monitor = display ? display->get_monitor_at_point(bounds.Left + bounds.Width / 2,
                                                           bounds.Top + bounds.Height / 2)
                           : Glib::RefPtr<Gdk::Monitor>();
    if (!monitor) return true;
    Gdk::Rectangle area;
    monitor->get_workarea(area);
    return CoversMostOf({bounds.Left, bounds.Top, bounds.Width, bounds.Height},
                        {area.get_x(), area.get_y(), area.get_width(), area.get_height()});
}

void WindowAgreement::Show()
{
    const bool first = Phase() == WindowPhase::Hidden;
    if (first) {
        // The window manager's frame is known before the window is mapped,
        // so that it is mapped at its final size: its frame is the outer
        // rectangle from the first frame on, and no window manager has a
        // reason to push it back inside the screen.
        gtk_widget_realize(GTK_WIDGET(window_.gobj()));
        if (AskFrameExtents(window_.get_window(), std::chrono::seconds(2))) LearnFrameExtents();
    }
    if (!window_.get_visible()) KeepReachable();
    placed_ = bounds_;
    normalSize_ = {ClientWidth(), ClientHeight()};
    MoveNative();
    window_.show();
    if (first) {
        // The window manager places it from here until it maps it.
        phases_.Shown();
        sizeChanged_();
    }
}

void WindowAgreement::SettleForClose()
{
    if (window_.get_window() && window_.get_mapped()) SettleBounds();
}

bool WindowAgreement::OnMap(GdkEventAny*)
{
    LearnFrameExtents();
    // The window manager has placed the window. The live state is not read
    // here: it may already hold a maximise the person asked for after the
    // map, whose report the toolkit read from the same batch of events.
    const bool placing = Phase() == WindowPhase::Placing;
    phases_.Mapped();
    if (placing) FirstMapped();
    return false;
}

bool WindowAgreement::OnProperty(GdkEventProperty* event)
{
    // The window manager can change the frame (maximising takes its borders
    // away) without moving the client area, so with no configure event.
    if (window_.get_mapped() && event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"))
        FollowFrame();
    return false;
}

bool WindowAgreement::OnConfigure(GdkEventConfigure* event)
{
    if (!window_.get_mapped()) return false;
    FollowFrame();

    const Size size = ClientSizeOf(event);
    if (!requests_.Reported(size)) return false;
    // The state change has ended once the window system reports the new
    // state's size. A report of the size the window had (openbox moves a
    // restored window, frame and all, before it gives the client area its
    // size and the frame its borders) is a step of it.
    if (size != sizeAtStateChange_) stateChanging_ = false;
    if (!SizedByWindowSystem()) normalSize_ = size;
    const auto [width, height] = OuterSize(size);
    if (width == bounds_.Width && height == bounds_.Height) return false;
    bounds_.Width = width;
    bounds_.Height = height;
    sizeChanged_();
    return false;
}

bool WindowAgreement::OnWindowState(GdkEventWindowState* event)
{
    // Maximising, restoring or going full screen: the window system decides
    // the size now, and whatever it reports next is the size.
    constexpr auto decided = GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
    if (event->changed_mask & decided) {
        requests_.Forget();
        stateChanging_ = true;
        const auto gdk = window_.get_window();
        sizeAtStateChange_ = {gdk->get_width(), gdk->get_height()};
    }
    if (!(event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)) return false;
    if (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) {
        if (phases_.Maximised(CoversMostOfTheScreen(placed_))) window_.unmaximize();
    } else if (phases_.Unmaximised()) {
        bounds_ = placed_;
        ApplyNativeSize();
        MoveNative();
        PutBack();
        sizeChanged_();
    }
    return false;
}

}  // namespace forms
