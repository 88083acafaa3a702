#include "forms/MessageBox.h"

#include "core/ScopeExit.h"
#include "forms/Application.h"
#include "forms/Messages.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <iostream>
#include <vector>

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
    void CloseAll() override
    {
        // A response only tells run() to return. Each box leaves the list later, when its own Show
        // unwinds, so the list does not change during this loop.
        for (Gtk::Dialog* dialog : open_) dialog->response(Gtk::RESPONSE_DELETE_EVENT);
    }

private:
    void Show(const std::string& caption, const std::string& text, Gtk::MessageType type,
              Gtk::WindowPosition position)
    {
        // Without a display, or once the program is ending on a signal, there
        // is nobody to read and close a box.
        if (!Application->DisplayOpen() || Application->Ending()) {
            std::cerr << caption << ": " << text << std::endl;
            return;
        }
        Gtk::MessageDialog dialog(text, false, type, Gtk::BUTTONS_OK, true);
        dialog.set_title(caption);
        // GTK 3 draws no icon for a message's type: the error box shows the
        // theme's error icon beside the text itself, and is announced in the
        // program's language, not the toolkit's (English outside Japanese).
        Gtk::Image icon;
        if (type == Gtk::MESSAGE_ERROR) {
            icon.set_from_icon_name("dialog-error", Gtk::ICON_SIZE_DIALOG);
            icon.set_valign(Gtk::ALIGN_START);
            if (auto* row = dynamic_cast<Gtk::Box*>(dialog.get_message_area()->get_parent())) {
                row->pack_start(icon, false, false);
                row->reorder_child(icon, 0);
                icon.show();
            }
            dialog.get_accessible()->set_name(messages::ErrorBoxName());
        }
        if (Gtk::Window* parent = ActiveWindow()) dialog.set_transient_for(*parent);
        dialog.set_position(position);
        open_.push_back(&dialog);
        const core::ScopeExit closed([this] { open_.pop_back(); });
        dialog.run();
    }

    std::vector<Gtk::Dialog*> open_;  // the boxes on show, innermost last
};

GtkMessagePresenter gtkPresenter;
MessagePresenter* currentPresenter = &gtkPresenter;

}  // namespace

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter)
{
    MessagePresenter* old = currentPresenter;
    // Only the pointer is kept: a presenter must outlive its time as the current one.
    currentPresenter = presenter ? presenter : &gtkPresenter;
    return old;
}

MessagePresenter& CurrentMessagePresenter() { return *currentPresenter; }

void ShowMessage(const std::string& text)
{
    CurrentMessagePresenter().ShowMessage(Application->Title(), text);
}

}  // namespace forms
