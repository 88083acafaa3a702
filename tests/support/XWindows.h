#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

// A look at an X display from outside, as a window manager or a person's
// tools see it: its own connection, so it works on any display, with or
// without the toolkit. Errors from windows that vanish meanwhile are ignored.
class XWindows {
public:
    using Window = unsigned long;

    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // A window manager has announced itself on the root window.
    bool WindowManagerRunning();
    // The windows of process `pid` that are on show, found by their
    // _NET_WM_PID, in stacking order.
    std::vector<Window> ShownWindowsOf(pid_t pid);
    std::string Title(Window window);
    // The window's class hint: its instance name and its class.
    std::pair<std::string, std::string> Class(Window window);
    // A property of 32-bit items (CARDINAL), such as _NET_WM_ICON.
    std::vector<unsigned long> Cardinals(Window window, const char* name);
    // The window manager has framed `window` and said how (_NET_FRAME_EXTENTS).
    bool Framed(Window window);
    // Where the outer frame's top-left corner of framed `window` is on the
    // screen: the client area's origin less the frame's left and top.
    std::pair<int, int> FrameOrigin(Window window);
    // The window the window manager says has the focus (_NET_ACTIVE_WINDOW).
    Window ActiveWindow();
    // A person's click at (x, y) of `window`'s client area, through the X
    // server's test extension as a real mouse would give it.
    void Click(Window window, int x, int y);
    // A person's key or chord of keys ("Tab", "alt+F4"), and typing, where
    // the window system has put the keyboard focus (see XTestKeys.h).
    void Key(const std::string& chord);
    void Type(const std::string& text);
    // What a person asks of the window manager for `window` with its title
    // bar: maximise it; minimise it; close it (the close box,
    // _NET_CLOSE_WINDOW).
    void Maximise(Window window);
    void Minimise(Window window);
    void CloseBox(Window window);
    // Polls `done` (every few milliseconds) until it holds or `limit` passes.
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    void AskWindowManager(Window window, const char* message, const std::vector<long>& data);
    std::vector<unsigned char> Property(Window window, const char* name, unsigned long type,
                                        long length = 4096);
    void Collect(Window window, pid_t pid, std::vector<Window>& found);

    _XDisplay* display_ = nullptr;
};
