#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace forms {

class TForm;

// Something other programs may ask of the running program through the
// session bus (org.gtk.Actions): its name and what it does, given a number
// (an int32) when it takes one, and otherwise how many requests it stands
// for (1, or more when requests came faster than they were carried out:
// RemoteInbox).
struct TAction {
    std::string Name;
    bool TakesNumber = false;
    std::function<void(int)> Execute;
};

// The application object: initialises the window system, creates the forms
// (the first becomes the main form), runs the message loop and shows errors.
class TApplication {
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // Opens the display (an X display where one answers, see PreferX11) and
    // loads the program's look. The title is the program file's name without
    // folder and extension, capitalised.
    // Throws forms::Exception when there is no display.
    void Initialize(int& argc, char**& argv);
    bool DisplayOpen() const { return displayOpen_; }
    // Names the program to the desktop, whatever its file is called: the
    // windows' class (WM_CLASS, both parts) and the Wayland application ID
    // become `name`, which task bars match against the menu entry, and every
    // window shows the theme's icon of that name. Call after Initialize,
    // before the first window is shown. Without such an icon in the theme the
    // windows just have none.
    void SetDesktopName(const std::string& name);

    // One program an ID. Registers the application on the session bus under
    // `id` (org.freedesktop.Application, and org.gtk.Actions with `actions`,
    // under the ID's object path) and returns true. When a program of this ID
    // runs already, asks it to bring its main form to the front and returns
    // false: this one is to end. With an empty ID, without a session bus or
    // when the bus refuses, the program runs unregistered, as one of many
    // (true). An action runs only while the main form is on show and no modal
    // window is open, when the window would take a click too. Call after
    // Initialize and before the first form.
    bool Register(const std::string& id, const std::vector<TAction>& actions);
    // Gives the ID up, so that a new start gets a program of its own; Run
    // does it once the main form has closed (and saved what it keeps).
    void Unregister();

    // Allocates the form, stores it in `reference`, then constructs it, so
    // that the constructor can already reach the form through its global.
    // On failure `reference` is reset to null and the error passes on.
    template <class T>
    void CreateForm(T*& reference)
    {
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        try {
            new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        AdoptForm(reference);
    }

    // Shows the main form and handles events until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // What SIGTERM, SIGHUP and SIGINT do (see EndSignalWatch): whatever is
    // open, every box and modal form is closed, the main form closes the
    // normal way once (its close handler saves what it must) and the message
    // loop ends. Boxes asked for from then on go to the standard error
    // stream: nobody is left to click them away. Before Run it only marks the
    // end, and Run then closes the main form without showing it.
    void EndBySignal();
    bool Ending() const { return ending_; }

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    const std::string& Title() const { return title_; }

    // The standard error box: the error icon, one OK button, the title as
    // caption, and the message with a full stop appended when its last
    // character sorts after ".".
    void ShowException(const std::exception& error) const;
    // The same for an error of any type, as caught by catch (...): a
    // Glib::Error (which is no std::exception) shows its own text, an error
    // of an unknown type a general sentence.
    void ShowException(std::exception_ptr error) const;

    // Destroys the forms, newest first, and gives up the ID; the application
    // can then register and create new ones.
    void DestroyForms();

private:
    class Registration;

    void AdoptForm(TForm* form);
    // The main form is on show and nothing modal waits for an answer.
    bool TakesInput() const;
    void PresentMainForm();

    std::vector<std::unique_ptr<TForm>> forms_;
    std::unique_ptr<Registration> registration_;
    std::string title_ = "Korvane";
    bool displayOpen_ = false;
    bool terminated_ = false;
    bool running_ = false;
    bool ending_ = false;
};

// While it lives, SIGTERM, SIGHUP and SIGINT (what a session manager sends
// at logout) run Application->EndBySignal from the message loop. The program
// entry makes one before anything that can take time, so that a signal that
// comes early is held until the loop runs instead of killing the process.
class EndSignalWatch {
public:
    EndSignalWatch();
    ~EndSignalWatch();
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

private:
    unsigned sources_[3];
};

extern TApplication* Application;

// "korvane" and "/usr/bin/KORVANE.bin" both give "Korvane".
std::string TitleFromProgramPath(const std::string& path);

}  // namespace forms
