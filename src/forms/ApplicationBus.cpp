// The application object on the session bus: one program an ID, actions
// other programs can call, and the main form brought to the front when the
// program is started again.

#include "forms/ApplicationBus.h"

#include "forms/Dispatch.h"
#include "forms/Signal.h"
#include "forms/TForm.h"

#include <giomm/simpleaction.h>
#include <glibmm/variant.h>
#include <gtkmm/window.h>

namespace forms {
namespace {

// Every modal window on show: a box, a modal form, a dialog of the engine's.
std::vector<Gtk::Window*> ModalWindows()
{
    std::vector<Gtk::Window*> modal;
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (window->get_visible() && window->get_modal()) modal.push_back(window);
    return modal;
}

}  // namespace

bool TApplication::Register(const std::string& id, const std::vector<TAction>& actions)
{
    Unregister();
    if (id.empty() || !Gio::Application::id_is_valid(id)) return true;
    auto application = Gtk::Application::create(id);
    std::vector<Connection> connections;
    for (const TAction& action : actions) {
        auto exported = action.TakesNumber ? Gio::SimpleAction::create(action.Name, Glib::VARIANT_TYPE_INT32)
                                           : Gio::SimpleAction::create(action.Name);
        connections.push_back(
            Connect(exported->signal_activate(), [this, action](const Glib::VariantBase& parameter) {
                Dispatch([&] {
                    if (!TakesInput()) return;
                    action.Execute(action.TakesNumber
                                       ? Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get()
                                       : 0);
                });
            }));
        application->add_action(exported);
    }
    connections.push_back(
        Connect(application->signal_activate(), [this] { Dispatch([this] { PresentMainForm(); }); }));
    try {
        // Connects to the bus and asks for the name: the one wait for the
        // bus at start.
        application->register_application();
    } catch (const Glib::Error&) {
        return true;  // the bus refused: run as one of many
    }
    if (application->is_remote()) {
        // Activates the program that runs (it brings its main form to the
        // front), waits until the request has left, and leaves the bus.
        g_application_run(G_APPLICATION(application->gobj()), 0, nullptr);
        return false;
    }
    // The actions' requests are taken in on the bus's own thread, before the
    // application would queue each in the main loop (RemoteInbox); what
    // reaches the application's actions is what the inbox leaves to them.
    std::unique_ptr<RemoteInbox> inbox;
    if (const auto bus = application->get_dbus_connection())
        inbox = std::make_unique<RemoteInbox>(bus->gobj(), application->get_dbus_object_path(), actions,
                                              [this] { return TakesInput(); });
    registration_ =
        std::make_unique<Registration>(std::move(application), std::move(connections), std::move(inbox));
    return true;
}

void TApplication::Unregister() { registration_.reset(); }

TApplication::Registration::~Registration()
{
    if (auto bus = application_->get_dbus_connection()) {
        // GApplication gives the name up only when it is finalized, and
        // without waiting; a start right after the close must find it free.
        try {
            bus->call_sync("/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                           Glib::VariantContainerBase::create_tuple(
                               Glib::Variant<Glib::ustring>::create(application_->get_id())),
                           "org.freedesktop.DBus");
        } catch (const Glib::Error&) {
            // The bus went away: the name went with it.
        }
    }
    // The end GApplication wants, as after its own loop: shutdown, then the
    // objects leave the bus. With no loop of its own to run (the program's
    // has ended, or never ran) it returns at once.
    g_application_run(G_APPLICATION(application_->gobj()), 0, nullptr);
}

bool TApplication::TakesInput() const
{
    const TForm* main = MainForm();
    return main && main->Visible() && !terminated_ && !ending_ && ModalWindows().empty();
}

void TApplication::PresentMainForm()
{
    TForm* main = MainForm();
    if (!main || !main->Visible() || terminated_ || ending_) return;
    main->Window().present();
    // A modal window waiting for an answer stays in front of it.
    for (Gtk::Window* window : ModalWindows()) window->present();
}

}  // namespace forms
