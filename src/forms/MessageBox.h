#pragma once

#include <string>

namespace forms {

// Shows the program's boxes. The default one shows real modal GTK dialogs;
// tests install one that records what a person would have seen.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // A box with the error icon and one OK button.
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
    // The plain message box: no icon, one OK button, centred on the screen.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // Closes every box on show, as if each had been answered.
    virtual void CloseAll() {}
};

// Replaces the presenter (nullptr restores the GTK one); returns the old one.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);
MessagePresenter& CurrentMessagePresenter();

// The plain message box with the application title as caption.
void ShowMessage(const std::string& text);

}  // namespace forms
