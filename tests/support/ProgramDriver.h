#pragma once

#include "support/XWindows.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The real program in a process of its own, driven from outside on an X
// display as a person drives it: the windows it shows, and clicks, typing
// and keys through the X server, which meet the window manager's focus and
// the toolkit's grabs as a person's do.
class ProgramDriver {
public:
    using Window = XWindows::Window;
    // How the driver waits for a state. Polling by default; a test whose
    // own main loop must turn meanwhile (it serves the pages) passes
    // PumpUntil.
    using Wait = std::function<bool(const std::function<bool()>&, std::chrono::milliseconds)>;

    ProgramDriver(XWindows& x, pid_t pid, Wait wait = &XWindows::WaitFor);

    // The program's windows on show once there are `count` of them, in
    // stacking order (the newest on top); empty if that does not come.
    std::vector<Window> WindowsOnceThereAre(std::size_t count);
    // Whether the window manager gives `window` the focus, where keys go.
    bool BecomesActive(Window window);

    // A click at (x, y) of the window's client area.
    void Click(Window window, int x, int y) { x_.Click(window, x, y); }
    // A key or a chord ("Tab", "alt+F4"), and typing, wherever the focus is.
    void Key(const std::string& chord) { x_.Key(chord); }
    void Type(const std::string& text) { x_.Type(text); }

    // The keypad key "1" of the main window.
    void ClickKeyOne(Window main) { Click(main, 20, 104); }
    // Clicks "登録" on the main window; the register dialog once it is on
    // show with the focus, or 0.
    Window OpenRegisterDialog(Window main);
    // Types `text` into the register dialog's entry, which has the focus,
    // and clicks its OK.
    void Register(Window dialog, const std::string& text);

private:
    XWindows& x_;
    pid_t pid_;
    Wait wait_;
};
