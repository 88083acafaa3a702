#pragma once

#include "support/XWindows.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class WaylandSession;

// Variables to set in the program's environment; one without a value is
// taken out of it.
using ProgramEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Where the program runs: what its environment needs to find the display
// (or to find none), and a look at that display's windows from outside
// where there is an X display to look at.
class ProgramPlace {
public:
    // The display the test itself runs on, as the test's environment names it.
    static ProgramPlace TestDisplay();
    // The X display `name` (a ManagedDisplay's).
    static ProgramPlace Display(const std::string& name);
    // No display at all, as from a console.
    static ProgramPlace NoDisplay();
    // A Wayland session of the test's own, which must outlive the drivers
    // that run there; its windows are seen through XWayland's display, when
    // it has one.
    static ProgramPlace Session(const WaylandSession& session);

    const ProgramEnvironment& Environment() const { return environment_; }
    // A new look at the display; null where there is no X display.
    std::unique_ptr<XWindows> Look() const { return look_ ? look_() : nullptr; }

private:
    ProgramEnvironment environment_;
    std::function<std::unique_ptr<XWindows>()> look_;
};

// How the program is started: with what, in which folder, where its output goes.
struct ProgramLaunch {
    std::vector<std::string> arguments{};
    // The program file; the build's (BuiltProgramFile) when empty.
    std::filesystem::path program{};
    // Changes to the test's environment beyond the place's.
    ProgramEnvironment environment{};
    // The working folder; the test's own when empty.
    std::filesystem::path folder{};
    // Standard error goes into this file of the working folder.
    std::string errorFile = "stderr.txt";
    // Standard output's file in the working folder; the test's own when empty.
    std::string outputFile{};
    // Runs in the new process just before the program replaces it, with the
    // output already in its files: for the rare test that must change the
    // process itself (a mount namespace of its own, a resource limit).
    std::function<void()> inProcess{};
};

// The program file the build made, beside its engine's module.
std::filesystem::path BuiltProgramFile();

// The real program in a process of its own, started and driven from outside
// as a person drives it: the windows it shows, and clicks, typing and keys
// through the X server, which meet the window manager's focus and the
// toolkit's grabs as a person's do. Every wait turns the test's main loop
// meanwhile, so a server the test runs on it keeps answering the program.
// A program still running when the driver goes is killed. The driver keeps
// a connection to the place's X display: on a display of the test's own
// (ManagedDisplay), it must go before the display does, or closing that
// connection ends the test process.
class ProgramDriver {
public:
    using Window = XWindows::Window;

    // Starts the program at `place`.
    explicit ProgramDriver(const ProgramPlace& place, ProgramLaunch launch = {});
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    pid_t Pid() const { return pid_; }
    // The look at the place's X display (check Connected() where it
    // matters); only where the place has one, as have the input and window
    // functions below.
    XWindows& X() { return *x_; }
    // What the program wrote on standard error so far.
    std::string ErrorOutput() const;
    std::string Output() const;

    // Sends `signal` to the program.
    void Signal(int signal);
    // The program's exit status once it has ended (128 + the signal when a
    // signal ended it), or -1 when it has not within `limit`: it is then killed.
    int ExitStatus(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // The program's windows on show once there are `count` of them, in
    // stacking order (the newest on top); empty if that does not come.
    std::vector<Window> WindowsOnceThereAre(std::size_t count);
    // Its first window, once it shows one; 0 if none comes.
    Window FirstWindow();
    // Whether the window manager gives `window` the focus, where keys go.
    bool BecomesActive(Window window);

    // A click at (x, y) of the window's client area.
    void Click(Window window, int x, int y) { x_->Click(window, x, y); }
    // A key or a chord ("Tab", "alt+F4"), and typing, wherever the focus is.
    void Key(const std::string& chord) { x_->Key(chord); }
    void Type(const std::string& text) { x_->Type(text); }

    // The keypad key "1" of the main window.
    void ClickKeyOne(Window main) { Click(main, 20, 104); }
    // Clicks the key "1" until `done` holds, waiting a while after each
    // click: the window may take a moment to handle input after it is
    // mapped, and a click at every turn of the loop would cut short each
    // load the last one started. Whether `done` came within `limit`.
    bool ClickKeyOneUntil(Window main, const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Clicks "登録" on the main window; the register dialog once it is on
    // show with the focus, or 0.
    Window OpenRegisterDialog(Window main);
    // Types `text` into the register dialog's entry, which has the focus,
    // and clicks its OK.
    void Register(Window dialog, const std::string& text);

    // A run of the program to its end (the remote, --help).
    struct Run {
        int status;
        std::string out, err;
        std::chrono::milliseconds took;
    };
    // Runs the program at `place` until it ends (or is killed after `limit`).
    static Run RunToEnd(const ProgramPlace& place, ProgramLaunch launch,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    std::filesystem::path InFolder(const std::string& file) const;

    ProgramLaunch launch_;
    std::unique_ptr<XWindows> x_;
    pid_t pid_ = -1;
    bool ended_ = false;
};
