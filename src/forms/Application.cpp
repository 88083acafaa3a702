#include "forms/Application.h"

#include "core/ScopeExit.h"
#include "forms/ApplicationBus.h"
#include "forms/Dispatch.h"
#include "forms/Exceptions.h"
#include "forms/MessageBox.h"
#include "forms/Messages.h"
#include "forms/Style.h"
#include "forms/TForm.h"
#include "forms/WindowSystem.h"

#include <glib-unix.h>
#include <glibmm/exception.h>
#include <gtkmm/main.h>

#include <csignal>

namespace forms {
namespace {

TApplication theApplication;

gboolean EndOnSignal(gpointer) noexcept
{
    Dispatch([] { Application->EndBySignal(); });
    return G_SOURCE_CONTINUE;
}

}  // namespace

TApplication* Application = &theApplication;

TApplication::~TApplication() { DestroyForms(); }

std::string TitleFromProgramPath(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = i == 0 ? g_ascii_toupper(name[i]) : g_ascii_tolower(name[i]);
    return name;
}

void TApplication::Initialize(int& argc, char**& argv)
{
    if (argc > 0 && argv[0]) title_ = TitleFromProgramPath(argv[0]);
    PreferX11();
    if (!gtk_init_check(&argc, &argv)) throw Exception(messages::NoDisplay());
    Gtk::Main::init_gtkmm_internals();
    displayOpen_ = true;
    terminated_ = false;
    InstallStyle();
}

void TApplication::SetDesktopName(const std::string& name)
{
    // GTK takes the program's name from argv[0] and capitalises it for the
    // class part; task bars compare the class with the entry's StartupWMClass.
    g_set_prgname(name.c_str());
    gdk_set_program_class(name.c_str());
    gtk_window_set_default_icon_name(name.c_str());
}

void TApplication::AdoptForm(TForm* form) { forms_.emplace_back(form); }

void TApplication::Run()
{
    TForm* main = MainForm();
    if (!main) return;
    running_ = true;
    const core::ScopeExit stopped([this] { running_ = false; });
    if (ending_) {
        // A signal came during start-up: end as the signal asks, unseen.
        main->Close();
        Terminate();
    } else {
        main->Show();
        while (!terminated_) g_main_context_iteration(nullptr, TRUE);
    }
    // The main form has closed and saved what it keeps: a new start may
    // now run a program of its own.
    Unregister();
}

void TApplication::Terminate()
{
    terminated_ = true;
    g_main_context_wakeup(nullptr);
}

void TApplication::EndBySignal()
{
    if (ending_) return;  // the first signal's end is under way or done
    ending_ = true;
    // Each nested loop (a box, a modal form) ends once control returns to it.
    CurrentMessagePresenter().CloseAll();
    for (const auto& form : forms_)
        if (form->Modal()) form->Close();
    if (!running_) return;  // Run ends it
    if (TForm* main = MainForm()) main->Close();
    Terminate();
}

void TApplication::ShowException(const std::exception& error) const
{
    const auto* fileError = dynamic_cast<const core::FileError*>(&error);
    std::string message = fileError ? messages::FileFailed(*fileError) : error.what();
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    CurrentMessagePresenter().ShowError(title_, message);
}

void TApplication::ShowException(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        ShowException(known);
    } catch (const Glib::Exception& toolkit) {
        const std::string text = toolkit.what();
        ShowException(Exception(text.empty() ? messages::UnknownError() : text));
    } catch (...) {
        ShowException(Exception(messages::UnknownError()));
    }
}

void TApplication::DestroyForms()
{
    while (!forms_.empty()) forms_.pop_back();
    Unregister();
    terminated_ = false;
    ending_ = false;
}

EndSignalWatch::EndSignalWatch()
    : sources_{g_unix_signal_add(SIGTERM, EndOnSignal, nullptr),
               g_unix_signal_add(SIGHUP, EndOnSignal, nullptr),
               g_unix_signal_add(SIGINT, EndOnSignal, nullptr)}
{
}

EndSignalWatch::~EndSignalWatch()
{
    for (const unsigned source : sources_) g_source_remove(source);
}

void Dispatch(const std::function<void()>& handler) noexcept
{
    try {
        try {
            handler();
        } catch (...) {
            Application->ShowException(std::current_exception());
        }
    } catch (...) {
        // Showing the error failed too; nothing may cross into the C caller.
    }
}

}  // namespace forms
