#include "forms/WindowPhase.h"

namespace forms {

void WindowPhases::Shown()
{
    if (phase_ == WindowPhase::Hidden) phase_ = WindowPhase::Placing;
}

void WindowPhases::Mapped()
{
    mapped_ = true;
    // A maximise being undone stays undone until its restore is reported.
    if (phase_ == WindowPhase::Placing) phase_ = WindowPhase::Managed;
}

bool WindowPhases::Maximised(bool screenSized)
{
    if (phase_ != WindowPhase::Placing || !screenSized) return false;
    phase_ = WindowPhase::UndoingMaximise;
    return true;
}

bool WindowPhases::Unmaximised()
{
    if (phase_ != WindowPhase::UndoingMaximise) return false;
    // Restored before the map, the window manager is still placing it.
    phase_ = mapped_ ? WindowPhase::Managed : WindowPhase::Placing;
    return true;
}

bool CoversMostOf(const core::ScreenRect& window, const core::ScreenRect& workArea)
{
    const double covered = double(window.Width) * window.Height;
    return covered >= 0.6 * double(workArea.Width) * workArea.Height;
}

}  // namespace forms
