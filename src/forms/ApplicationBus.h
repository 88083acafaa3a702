#pragma once

#include "forms/Application.h"
#include "forms/Connection.h"
#include "forms/RemoteInbox.h"

#include <gtkmm/application.h>

#include <memory>
#include <vector>

namespace forms {

// The application as the session bus knows it, while it holds its ID.
class TApplication::Registration {
public:
    Registration(Glib::RefPtr<Gtk::Application> application, std::vector<Connection> connections,
                 std::unique_ptr<RemoteInbox> inbox)
        : application_(std::move(application)), connections_(std::move(connections)), inbox_(std::move(inbox))
    {
    }
    // Gives the ID up at once, before the process ends, and shuts the
    // application down as g_application_run would.
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Glib::RefPtr<Gtk::Application> application_;
    std::vector<Connection> connections_;  // to the application and its actions
    std::unique_ptr<RemoteInbox> inbox_;   // takes the actions' requests first
};

}  // namespace forms
