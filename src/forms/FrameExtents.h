#pragma once

#include <gdkmm/window.h>

#include <chrono>
#include <optional>
#include <utility>

namespace forms {

// The width of the window manager's frame on each side of a window's client
// area, as the window manager reports it (_NET_FRAME_EXTENTS).
struct FrameExtents {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// The frame the window manager has said `window` has; none when it has said
// nothing (no window manager, one that does not report frames, or not yet),
// or when the display is not an X11 one. The geometry of the window
// manager's own frame window is never used: it can include invisible resize
// borders, and it exists before the window manager has decided the frame.
std::optional<FrameExtents> ReportedFrameExtents(const Glib::RefPtr<Gdk::Window>& window);

// Asks the window manager for the frame it will give `window`, which is
// realized but not yet mapped (_NET_REQUEST_FRAME_EXTENTS), and waits for
// the answer up to `limit`. None when the window manager does not offer the
// request or does not answer in time.
std::optional<FrameExtents> AskFrameExtents(const Glib::RefPtr<Gdk::Window>& window,
                                            std::chrono::milliseconds limit);

// The size of `window`'s client area in the X server's own pixels, as it is
// now (GDK_SCALE times the toolkit's logical size, which rounds it up); none
// when the display is not an X11 one.
std::optional<std::pair<int, int>> DeviceClientSize(const Glib::RefPtr<Gdk::Window>& window);

}  // namespace forms
