#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/EngineEnvironment.h"
#include "app/Reg.h"
#include "app/Remote.h"
#include "app/WebBrowser.h"
#include "browser/EngineModule.h"
#include "browser/LateEnginePane.h"
#include "browser/StreamPlayback.h"
#include "forms/Application.h"

namespace {

// While it lives, the windows' panes are the web engine's, set up from the
// environment, unless a pane factory was set before (a test's). The engine
// is loaded from its module once the window is on screen (LateEnginePane),
// and goes with the last pane that has it, while the toolkit is still
// there: not among the static objects at the program's exit.
class EnginePanes {
public:
    EnginePanes() : own_(!CreateBrowserPane)
    {
        if (own_)
            CreateBrowserPane = browser::LateEnginePaneFactory(
                [settings = EngineSettingsFromEnvironment()] { return browser::LoadEnginePanes(settings); });
    }
    ~EnginePanes()
    {
        if (own_) CreateBrowserPane = nullptr;
    }
    EnginePanes(const EnginePanes&) = delete;
    EnginePanes& operator=(const EnginePanes&) = delete;

private:
    const bool own_;
};

}  // namespace

int RunKorvane(int argc, char** argv)
{
    using forms::Application;
    browser::EnableStreamPlayback();  // while the program has one thread
    const CommandLine command = ReadCommandLine(argc, argv);
    if (command.exitStatus) return *command.exitStatus;
    if (command.remote) return SendRemoteRequest(*command.remote);
    // Before anything that can take time, so that a signal during start-up
    // ends the program the normal way once it runs, instead of killing it.
    forms::EndSignalWatch endSignals;
    try {
        Application->Initialize(argc, argv);
        // The name of the menu entry (korvane.desktop) and of the icon.
        Application->SetDesktopName("korvane");
        // One program a folder, so that no two save over each other's files:
        // a second start brings the first one's window to the front.
        if (!Application->Register(WorkingFolderProgramId(), RemoteActions())) return 0;
        const EnginePanes panes;
        Application->CreateForm(Form1);
        Application->CreateForm(Regist);
        Application->Run();
    } catch (...) {
        // Start-up failed: no window was shown and no file was written. Any
        // error counts, also one that is no std::exception (a Glib::Error).
        Application->ShowException(std::current_exception());
        Application->DestroyForms();
        return 1;
    }
    Application->DestroyForms();
    return 0;
}
