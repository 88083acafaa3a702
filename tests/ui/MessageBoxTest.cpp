// The program's own boxes as the toolkit shows them (not recorded): the
// standard error box with the theme's error icon, the plain message box
// without one, each announced in the program's language.

#include "support/Pump.h"

#include "forms/Application.h"
#include "forms/MessageBox.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    bool shown = false;
    std::vector<std::string> icons;  // the names of the icons on show in the box
    std::string accessibleName;
    AtkRole role = ATK_ROLE_INVALID;
};

void CollectIcons(Gtk::Widget& widget, std::vector<std::string>& icons)
{
    if (auto* image = dynamic_cast<Gtk::Image*>(&widget)) {
        if (image->get_mapped() && image->get_storage_type() == Gtk::IMAGE_ICON_NAME)
            icons.push_back(image->property_icon_name().get_value());
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
        for (Gtk::Widget* child : container->get_children()) CollectIcons(*child, icons);
}

// Shows a box through the toolkit's presenter and reads it once it is on
// show, then answers it as a person would.
Seen ShowAndRead(void (forms::MessagePresenter::*show)(const std::string&, const std::string&))
{
    forms::MessagePresenter* previous = forms::SetMessagePresenter(nullptr);
    Seen seen;
    sigc::connection poll = Glib::signal_timeout().connect(
        [&] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
                auto* box = dynamic_cast<Gtk::MessageDialog*>(window);
                if (!box || !box->get_mapped()) continue;
                seen.shown = true;
                CollectIcons(*box, seen.icons);
                AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(box->gobj()));
                const char* name = atk_object_get_name(accessible);
                seen.accessibleName = name ? name : "";
                seen.role = atk_object_get_role(accessible);
                box->response(Gtk::RESPONSE_OK);
                return false;
            }
            return true;
        },
        10);
    (forms::CurrentMessagePresenter().*show)("Korvane", "ファイルを開けません.");
    poll.disconnect();
    forms::SetMessagePresenter(previous);
    return seen;
}

TEST(MessageBoxTest, TheErrorBoxShowsTheThemesErrorIconAndIsAnnouncedInJapanese)
{
    const Seen error = ShowAndRead(&forms::MessagePresenter::ShowError);
    ASSERT_TRUE(error.shown);
    EXPECT_EQ(error.icons, std::vector<std::string>{"dialog-error"});
    EXPECT_TRUE(Gtk::IconTheme::get_default()->has_icon("dialog-error"));
    EXPECT_EQ(error.accessibleName, "エラー");
    EXPECT_EQ(error.role, ATK_ROLE_ALERT) << atk_role_get_name(error.role);

    // The plain message box has no icon; a screen reader hears its caption.
    const Seen message = ShowAndRead(&forms::MessagePresenter::ShowMessage);
    ASSERT_TRUE(message.shown);
    EXPECT_TRUE(message.icons.empty()) << message.icons.front();
    EXPECT_EQ(message.accessibleName, "Korvane");
}

}  // namespace
