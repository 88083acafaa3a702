#pragma once

#include "core/Placement.h"
#include "core/Saturated.h"
#include "forms/PixelFixed.h"
#include "forms/TObject.h"

#include <gtkmm/window.h>

#include <optional>
#include <string>
#include <vector>

namespace forms {

class TApplication;
class TStatusBar;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

inline constexpr int mrNone = 0;
inline constexpr int mrCancel = 2;

struct TFormDesign {
    std::string Caption;
    TBounds Bounds;         // outer bounds, frame included
    bool AutoSize = false;  // keep the client area at ClientWidth x ClientHeight
    int ClientWidth = 0;
    int ClientHeight = 0;
};

// A top-level window whose Left, Top, Width and Height are the outer frame,
// kept as the form's own state: writes apply to the native window (less the
// frame the window manager reports, asked for before the window is first
// shown), and a Width or Height write that changes the size runs OnResize
// before it returns, also while the window is hidden. The first show puts
// the frame on the form's rectangle, or at the designed position when its
// title bar could not be grabbed there. All four are logical pixels, at any
// scale. Where the window system does not let a program place its window
// (Wayland), the position stays what it was given, the size is the window's
// own, without the frame the toolkit draws, and closing it maximised or full
// screen gives the size back that it had before.
class TForm : public TObject, public core::PlacementTarget {
public:
    TForm(TApplication* owner, const TFormDesign& design);
    ~TForm() override;

    int GetLeft() const override { return left_; }
    int GetTop() const override { return top_; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetLeft(int value) override;
    void SetTop(int value) override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    int ClientWidth() const { return core::Saturated(std::int64_t{width_} - frameWidth_); }
    int ClientHeight() const { return core::Saturated(std::int64_t{height_} - frameHeight_); }

    void Show();
    bool Visible() const { return window_.get_visible(); }
    // Runs the close handler, then hides the form; closing the main form ends
    // the application. On a form showing modally it only sets the cancel result.
    // A Close while the close handler runs does nothing.
    void Close();
    bool Modal() const { return modal_; }
    // Shows the form and handles events until its modal result is set; the
    // other windows take no input meanwhile.
    int ShowModal();

    TNotifyEvent OnResize;
    TCloseEvent OnClose;

    Gtk::Window& Window() { return window_; }
    PixelFixed& Client() { return client_; }
    void DockBottom(TStatusBar& bar);

private:
    void ApplyNativeSize();
    void MoveNative();
    void SizeChanged();
    using Size = std::pair<int, int>;
    // The client size a configure event reports.
    Size NativeSize(const GdkEventConfigure* event) const;
    // The outer size around a client area of this (logical) size.
    Size OuterSize(Size client);
    // The window's scale (GDK_SCALE): the X server's pixels a logical one.
    int Scale() const;
    bool OnConfigure(GdkEventConfigure* event);
    bool OnMap(GdkEventAny* event);
    bool OnWindowState(GdkEventWindowState* event);
    bool OnProperty(GdkEventProperty* event);
    void FollowFrame();
    bool OnDelete(GdkEventAny* event);
    void LearnFrameExtents();
    bool WindowManagerDecidesSize() const;
    // Maximised, full screen or tiled: the window system gives the size.
    bool SizedByWindowSystem() const;
    void UndoWindowManagerMaximise();
    bool TitleBarOnAWorkArea() const;
    // Whether `bounds` is nearly as large as the screen it lies on.
    bool CoversMostOfTheScreen(const TBounds& bounds) const;

    Gtk::Window window_;
    PixelFixed client_;
    TBounds design_;
    bool autoSize_;
    int left_, top_, width_, height_;
    int frameWidth_ = 0, frameHeight_ = 0;
    // The same in the window manager's pixels (they differ at a scale).
    Size deviceFrame_{0, 0};
    // X11: the program places its window and reads where it is. Elsewhere
    // (Wayland) the form's position is only what it was given.
    const bool placesWindow_;
    // The client size the window last had when not maximised, full screen
    // or tiled (when the window system did not decide it).
    Size normalSize_{0, 0};
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool shownBefore_ = false;
    bool closing_ = false;
    // From the first show until the window manager has placed the window:
    // a maximise it makes meanwhile is its own, and is undone.
    bool placing_ = false;
    // Undoing such a maximise: once restored, the window takes placed_.
    bool restoring_ = false;
    TBounds placed_;
    // A window state change (maximising, restoring) is under way: until its
    // configure event the window system decides the size.
    bool stateChanging_ = false;
    std::vector<TStatusBar*> bottomDocked_;
    // The native client size last asked for and not yet seen in a configure
    // event, and the one it replaced. Until the window system answers the
    // request, a configure event that still reports the replaced size was
    // sent before the request was handled and is stale; any other size is
    // the window system's own decision (maximise, a drag, its limits).
    std::optional<Size> requested_;
    Size superseded_{0, 0};
    Size reported_{0, 0};
};

}  // namespace forms
