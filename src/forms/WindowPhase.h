#pragma once

#include "core/ScreenRect.h"

namespace forms {

// Where a form's window stands with the window manager.
enum class WindowPhase {
    Hidden,           // never shown yet
    Placing,          // shown; the window manager has not mapped it yet
    UndoingMaximise,  // the window manager maximised it while placing it; being restored
    Managed,          // placed: what the window manager does now, it does for the person
};

// The steps of a window's first showing, in the order the window system's
// reports come. A window manager may maximise a new window as large as the
// screen, or nearly, on its own; that maximise is undone and the window
// opens as it was saved. Any other maximise is the person's: one asked for
// as soon as the window shows can be reported before the map (the window
// manager sends its state property first), so the map is not a border that
// a maximise of the window manager's own always comes before.
class WindowPhases {
public:
    WindowPhase Phase() const { return phase_; }

    // The form is shown; only its first showing is placed.
    void Shown();
    // The window manager has mapped the window.
    void Mapped();
    // The window was maximised; `screenSized` says whether the rectangle the
    // window was shown with covers most of its monitor. True when the
    // maximise is the window manager's own and is to be undone.
    bool Maximised(bool screenSized);
    // The window was unmaximised. True when that ends the undoing of a
    // window manager's maximise: the window takes its shown rectangle again.
    bool Unmaximised();

private:
    WindowPhase phase_ = WindowPhase::Hidden;
    bool mapped_ = false;
};

// Whether a window with outer bounds `window` is nearly as large as the work
// area `workArea` of its monitor: window managers that maximise a new window
// on their own do so from four fifths of the work area on, and frames and
// panels make a margin below that.
bool CoversMostOf(const core::ScreenRect& window, const core::ScreenRect& workArea);

}  // namespace forms
