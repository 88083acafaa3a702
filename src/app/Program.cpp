#include "app/Program.h"

#include "app/Reg.h"
#include "app/WebBrowser.h"
#include "forms/Application.h"

int RunKorvane(int argc, char** argv)
{
    using forms::Application;
    try {
        Application->Initialize(argc, argv);
        // The name of the menu entry (korvane.desktop) and of the icon.
        Application->SetDesktopName("korvane");
        Application->CreateForm(Form1);
        Application->CreateForm(Regist);
        Application->Run();
    } catch (const std::exception& error) {
        // Start-up failed: no window was shown and no file was written.
        Application->ShowException(error);
        Application->DestroyForms();
        return 1;
    }
    Application->DestroyForms();
    return 0;
}
