#pragma once

#include "forms/Connection.h"
#include "forms/SizeRequests.h"
#include "forms/TObject.h"
#include "forms/WindowPhase.h"

#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace forms {

// The agreement between a form and the window system on the form's outer
// rectangle (its Left, Top, Width and Height, frame included, in logical
// pixels). It keeps the rectangle, hands writes to the native window less
// the frame the window manager reports, follows what the window system does
// to the window (a drag, a maximise, a frame that changes) and places the
// window at its first showing. What differs between window systems is left
// to one implementation each: X11 lets the program place its window and
// read where it is; Wayland does neither and draws no frame it reports.
class WindowAgreement {
public:
    using Size = SizeRequests::Size;

    // The agreement for the open display's window system over `window`, at
    // `start` to begin with. `design` is the designed rectangle, where a
    // window whose title bar could not be grabbed opens; with `autoSize`
    // the client area keeps its size when the frame becomes known.
    // `sizeChanged` runs whenever Width or Height changes.
    static std::unique_ptr<WindowAgreement> For(Gtk::Window& window, const TBounds& design,
                                                const TBounds& start, bool autoSize,
                                                std::function<void()> sizeChanged);
    virtual ~WindowAgreement();
    WindowAgreement(const WindowAgreement&) = delete;
    WindowAgreement& operator=(const WindowAgreement&) = delete;

    const TBounds& Bounds() const { return bounds_; }
    int ClientWidth() const;
    int ClientHeight() const;
    void SetLeft(int value);
    void SetTop(int value);
    // A size that changes runs `sizeChanged` before these return.
    void SetWidth(int value);
    void SetHeight(int value);

    WindowPhase Phase() const { return phases_.Phase(); }
    // Shows the window. The first time, the frame is asked for before the
    // window is mapped, so that it is mapped at its final size, and the size
    // is notified once, as the window system does when a window appears.
    void Show();
    // Takes the rectangle to save from the window system as the form closes:
    // its last report can lag behind a window manager that has just placed
    // the window.
    void SettleForClose();

protected:
    WindowAgreement(Gtk::Window& window, const TBounds& design, const TBounds& start, bool autoSize,
                    std::function<void()> sizeChanged);

    // The client size a configure event reports.
    virtual Size ClientSizeOf(const GdkEventConfigure* event) const = 0;
    // Takes the window's position as the window system has it now.
    virtual void FollowPosition() = 0;
    // Before the window shows: moves the rectangle where it can be reached.
    virtual void KeepReachable() = 0;
    // The rectangle was given back after an undone maximise.
    virtual void PutBack() = 0;
    // The window-system part of SettleForClose.
    virtual void SettleBounds() = 0;
    // The window manager has placed the window and mapped it, the first
    // time it is shown.
    virtual void FirstMapped() {}

    // The rectangle the window was last shown with.
    const TBounds& Placed() const { return placed_; }
    // Maximised, full screen or tiled: the window system gives the size.
    bool SizedByWindowSystem() const;
    // The outer size around a client area of this (logical) size.
    Size OuterSize(Size client);
    void MoveNative();

    Gtk::Window& window_;
    const TBounds design_;
    TBounds bounds_;
    SizeRequests requests_;
    // The client size the window last had when the window system did not
    // decide it (not maximised, full screen or tiled).
    Size normalSize_{0, 0};

private:
    void ApplyNativeSize();
    // The window's scale (GDK_SCALE): the X server's pixels a logical one.
    int Scale() const;
    void LearnFrameExtents();
    bool WindowManagerDecidesSize() const;
    void FollowFrame();
    // Whether `bounds` is nearly as large as the screen it lies on.
    bool CoversMostOfTheScreen(const TBounds& bounds) const;
    bool OnConfigure(GdkEventConfigure* event);
    bool OnMap(GdkEventAny* event);
    bool OnWindowState(GdkEventWindowState* event);
    bool OnProperty(GdkEventProperty* event);

    const bool autoSize_;
    const std::function<void()> sizeChanged_;
    WindowPhases phases_;
    // The rectangle the window was shown with, which it takes again once a
    // maximise of the window manager's own is undone.
    TBounds placed_;
    int frameWidth_ = 0, frameHeight_ = 0;
    // The same in the window manager's pixels (they differ at a scale).
    Size deviceFrame_{0, 0};
    // A window state change (maximising, restoring) is under way: until its
    // configure event the window system decides the size.
    bool stateChanging_ = false;
    // The client size when the state began to change.
    Size sizeAtStateChange_{0, 0};
    std::vector<Connection> connections_;  // the window's; last, so that they end first
};

}  // namespace forms
