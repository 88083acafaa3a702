#include "forms/MessageBox.h"

#include "forms/Application.h"

#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <iostream>

namespace forms {
namespace {

Gtk::Window* ActiveWindow()
{
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (window->get_visible() && window->property_is_active()) return window;
    return nullptr;
}

class GtkMessagePresenter : public MessagePresenter {
public:
    void ShowError(const std::string& caption, const std::string& text) override
    {
        Show(caption, text, Gtk::MESSAGE_ERROR, Gtk::WIN_POS_CENTER_ON_PARENT);
    }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        Show(caption, text, Gtk::MESSAGE_OTHER, Gtk::WIN_POS_CENTER);
    }

private:
    static void Show(const std::string& caption, const std::string& text, Gtk::MessageType type,
                     Gtk::WindowPosition position)
    {
        if (!Application->DisplayOpen()) {
            std::cerr << caption << ": " << text << std::endl;
            return;
        }
        Gtk::MessageDialog dialog(text, false, type, Gtk::BUTTONS_OK, true);
        dialog.set_title(caption);
        if (Gtk::Window* parent = ActiveWindow()) dialog.set_transient_for(*parent);
        dialog.set_position(position);
        dialog.run();
    }
};

GtkMessagePresenter gtkPresenter;
MessagePresenter* currentPresenter = &gtkPresenter;

}  // namespace

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter)
{
    MessagePresenter* old = currentPresenter;
    currentPresenter = presenter ? presenter : &gtkPresenter;
    return old;
}

MessagePresenter& CurrentMessagePresenter() { return *currentPresenter; }

void ShowMessage(const std::string& text)
{
    CurrentMessagePresenter().ShowMessage(Application->Title(), text);
}

}  // namespace forms
