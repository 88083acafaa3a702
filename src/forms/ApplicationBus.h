#pragma once

#include "forms/Application.h"

#include <gtkmm/application.h>

namespace forms {

// The application as the session bus knows it, while it holds its ID.
class TApplication::Registration {
public:
    explicit Registration(Glib::RefPtr<Gtk::Application> application) : application_(std::move(application))
    {
    }
    // Gives the ID up at once, before the process ends, and shuts the
    // application down as g_application_run would.
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Glib::RefPtr<Gtk::Application> application_;
};

}  // namespace forms
