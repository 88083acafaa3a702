#include "app/Program.h"

#include "app/CommandLine.h"
#include "app/EngineEnvironment.h"
#include "app/Reg.h"
#include "app/Remote.h"
#include "app/WebBrowser.h"
#include "browser/EngineContext.h"
#include "browser/WebKitPane.h"
#include "forms/Application.h"

namespace {

// The windows go, and the web engine after its panes, while the toolkit is
// still there (not among the program's static objects at its exit).
void EndWindows()
{
    forms::Application->DestroyForms();
    CreateBrowserPane = nullptr;
}

}  // namespace

int RunKorvane(int argc, char** argv)
{
    using forms::Application;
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
        CreateBrowserPane = browser::WebKitPaneFactory(
            std::make_shared<browser::EngineContext>(EngineSettingsFromEnvironment()));
        Application->CreateForm(Form1);
        Application->CreateForm(Regist);
        Application->Run();
    } catch (...) {
        // Start-up failed: no window was shown and no file was written. Any
        // error counts, also one that is no std::exception (a Glib::Error).
        Application->ShowException(std::current_exception());
        EndWindows();
        return 1;
    }
    EndWindows();
    return 0;
}
