/*
 * Starts a program as a child process and drives it through an X connection held by the test. A
 * place supplies environment changes and a way to open that connection; the driver opens it first,
 * builds the argument and environment arrays, then forks, redirects output and executes. The
 * window functions poll the X display through PumpUntil, matching windows by the child's pid.
 * ExitStatus and the destructor share ended_, which records that the child has been or is being
 * reaped, so its pid is not signalled afterwards.
 */
#include "support/ProgramDriver.h"

#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/WaylandSession.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

ProgramPlace ProgramPlace::TestDisplay()
{
    ProgramPlace place;
    const char* display = std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    // The name is copied now, so a later change of DISPLAY does not alter which display is looked
    // at. No environment change is needed, as the child inherits the test's variables.
    place.look_ = [name] { return std::make_unique<XWindows>(name); };
    return place;
}

ProgramPlace ProgramPlace::Display(const std::string& name)
{
    ProgramPlace place;
    place.environment_ = {{"DISPLAY", name}};
    place.look_ = [name] { return std::make_unique<XWindows>(name); };
    return place;
}

ProgramPlace ProgramPlace::NoDisplay()
{
    ProgramPlace place;
    // With look_ left unset, Look() gives null; waits for windows then return empty or 0 at once.
    place.environment_ = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    return place;
}

ProgramPlace ProgramPlace::Session(const WaylandSession& session)
{
    ProgramPlace place;
    place.environment_ = session.Environment();
    // The session is captured by reference, not copied.
    if (!session.XDisplay().empty()) place.look_ = [&session] { return session.XScreen(); };
    return place;
}

namespace {

// The test's environment changed by `changes`, in order, as execve takes it.
std::vector<std::string> EnvironmentWith(const std::vector<const ProgramEnvironment*>& changes)
{
    // One entry per name, so later changes override earlier ones: DISPLAY set by the first list
    // and without a value in the second ends up absent.
    std::map<std::string, std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        // Splits at the first equals sign, so a value may hold more: "A=b=c" gives A the value
        // "b=c".
        const char* equals = std::strchr(*variable, '=');
        if (equals) variables[std::string(*variable, equals - *variable)] = equals + 1;
    }
    for (const ProgramEnvironment* change : changes)
        for (const auto& [name, value] : *change)
            if (value)
                variables[name] = *value;
            else
                variables.erase(name);
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

}  // namespace

std::filesystem::path BuiltProgramFile() { return KORVANE_BINARY; }

ProgramDriver::ProgramDriver(const ProgramPlace& place, ProgramLaunch launch)
    : launch_(std::move(launch)), x_(place.Look())
{
    // Formed before fork: the child of a threaded process may only exec (and
    // what the launch asks of it).
    const std::string program = launch_.program.empty() ? KORVANE_BINARY : launch_.program.string();
    std::vector<std::string> words{program};
    words.insert(words.end(), launch_.arguments.begin(), launch_.arguments.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of `words`, which must not grow or change from here
    // until execve; `variables` below likewise.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The launch's changes come after the place's and win over them.
    std::vector<std::string> variables = EnvironmentWith({&place.Environment(), &launch_.environment});
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string err = InFolder(launch_.errorFile).string();
    const std::string out = launch_.outputFile.empty() ? "" : InFolder(launch_.outputFile).string();

    pid_ = fork();
    if (pid_ == 0) {
        // Set-up failures in the child exit with 126 and a failed execve with 127, which
        // ExitStatus reports like the program's own status.
        if (!launch_.folder.empty() && chdir(launch_.folder.c_str()) != 0) _exit(126);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd < 0) _exit(126);
        dup2(errFd, STDERR_FILENO);
        if (!out.empty()) {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0) _exit(126);
            dup2(outFd, STDOUT_FILENO);
        }
        if (launch_.inProcess) launch_.inProcess();
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

ProgramDriver::~ProgramDriver()
{
    // Once reaped, the pid may belong to another process, so it must not be killed again.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::filesystem::path ProgramDriver::InFolder(const std::string& file) const
{
    return launch_.folder.empty() ? std::filesystem::path(file) : launch_.folder / file;
}

std::string ProgramDriver::ErrorOutput() const { return ReadBytes(InFolder(launch_.errorFile)); }

std::string ProgramDriver::Output() const
{
    return launch_.outputFile.empty() ? "" : ReadBytes(InFolder(launch_.outputFile));
}

void ProgramDriver::Signal(int signal)
{
    if (pid_ > 0 && !ended_) kill(pid_, signal);
}

int ProgramDriver::ExitStatus(std::chrono::milliseconds limit)
{
    // The status is not kept: a second call gives -1, even after a normal end.
    if (pid_ <= 0 || ended_) return -1;
    int status = 0;
    // Set before the wait because both outcomes below reap the child; Signal does nothing from
    // here on, even when called from the main loop during the wait.
    ended_ = true;
    if (!PumpUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit, "the program's end")) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        return -1;
    }
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<ProgramDriver::Window> ProgramDriver::WindowsOnceThereAre(std::size_t count)
{
    if (!x_) return {};
    std::vector<Window> shown;
    PumpUntil(
        [&] {
            shown = x_->ShownWindowsOf(pid_);
            // Exactly `count`, not at least: a third window keeps a wait for two going.
            return shown.size() == count;
        },
        30s, "the program's windows");
    return shown.size() == count ? shown : std::vector<Window>{};
}

ProgramDriver::Window ProgramDriver::FirstWindow()
{
    if (!x_) return 0;
    std::vector<Window> shown;
    PumpUntil(
        [&] {
            shown = x_->ShownWindowsOf(pid_);
            return !shown.empty();
        },
        30s, "the program's window");
    return shown.empty() ? 0 : shown.front();
}

bool ProgramDriver::BecomesActive(Window window)
{
    return x_ && PumpUntil([&] { return x_->ActiveWindow() == window; }, 30s, "the focus on the window");
}

bool ProgramDriver::ClickKeyOneUntil(Window main, const std::function<bool()>& done,
                                     std::chrono::milliseconds limit)
{
    return PumpUntil(
        [&] {
            // Clicks at least once, even if `done` already holds. The outer limit is checked only
            // between clicks, so the call may overrun it by about the inner 3 seconds.
            ClickKeyOne(main);
            return bool(PumpUntil(done, 3s));
        },
        limit, "what the key \"1\" starts");
}

ProgramDriver::Window ProgramDriver::OpenRegisterDialog(Window main)
{
    // The point is the key's middle: 240 + 49 / 2 is 264, 8 + 25 / 2 is 20.
    Click(main, 264, 20);  // "登録": at 240,8, 49 x 25
    // Two windows are the main one and the dialog, which is expected on top and so last.
    const auto shown = WindowsOnceThereAre(2);
    if (shown.empty() || x_->Title(shown.back()) != "登録" || !BecomesActive(shown.back())) return 0;
    return shown.back();
}

void ProgramDriver::Register(Window dialog, const std::string& text)
{
    // Typing goes to whatever has the focus, not to `dialog`, so the dialog must be active first,
    // as OpenRegisterDialog ensures.
    Type(text);
    Click(dialog, 168, 88);  // OK: at 144,80
}

ProgramDriver::Run ProgramDriver::RunToEnd(const ProgramPlace& place, ProgramLaunch launch,
                                           std::chrono::milliseconds limit)
{
    // Its output apart from its errors, each in a file of its own for this run.
    static int runs = 0;
    // The counter keeps a later run in the same folder from overwriting this one's files; names
    // the caller put in `launch` are replaced.
    const std::string name = "run" + std::to_string(++runs);
    launch.outputFile = name + ".out";
    launch.errorFile = name + ".err";
    const auto start = std::chrono::steady_clock::now();
    ProgramDriver program(place, std::move(launch));
    // Waits before the files are read, so they hold what the program wrote up to its end.
    const int status = program.ExitStatus(limit);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return {status, program.Output(), program.ErrorOutput(), took};
}
