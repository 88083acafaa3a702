#include "app/Remote.h"

#include "app/WebBrowser.h"
#include "core/Keypad.h"
#include "core/ProgramId.h"
#include "forms/Messages.h"

#include <giomm/dbusconnection.h>
#include <giomm/dbuserror.h>
#include <giomm/init.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

#ifndef KORVANE_APPLICATION_ID
#error "the build gives the application ID"
#endif

namespace {

// Resolving links makes a folder entered through a symbolic link give the same ID as the folder
// itself. An empty string means the path could not be found.
std::string WorkingFolder()
{
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::canonical(std::filesystem::current_path(failed), failed);
    return failed ? std::string() : folder.string();
}

// `count` steps of the arrow: the arrows' position moves to the one before
// the last, and the last takes the arrow's own steps (the display, and the
// channel's load), so that requests merged under a flood load one channel.
void Step(forms::TUDBtnType button, int count)
{
    if (!Form1 || count < 1) return;
    forms::TUpDown& arrows = Form1->UpDown1;
    const int direction = button == forms::TUDBtnType::btNext ? 1 : -1;
    const long long reach =
        static_cast<long long>(arrows.Position()) + static_cast<long long>(direction) * count;
    const int last = static_cast<int>(std::clamp<long long>(reach, arrows.Min(), arrows.Max()));
    if (last == arrows.Position()) return;  // at the end already, as a click there
    arrows.SetPosition(last - direction);
    arrows.Step(button);
}

// The register command's steps that show its channel, and nothing else.
void Tune(int channel)
{
    // A number outside the arrows' range is dropped before anything changes, so position and
    // display cannot drift apart.
    if (!Form1 || channel < Form1->UpDown1.Min() || channel > Form1->UpDown1.Max()) return;
    Form1->UpDown1.SetPosition(channel);
    Form1->Edit2.SetText(core::ChannelDisplayText(channel));  // a new number loads the channel
}

}  // namespace

std::string WorkingFolderProgramId()
{
    const std::string folder = WorkingFolder();
    if (folder.empty() || !core::SessionBusKnown()) return {};
    return core::ProgramIdForFolder(KORVANE_APPLICATION_ID, folder);
}

std::vector<forms::TAction> RemoteActions()
{
    return {
        {core::kChannelUpAction, false, [](int count) { Step(forms::TUDBtnType::btNext, count); }},
        {core::kChannelDownAction, false, [](int count) { Step(forms::TUDBtnType::btPrev, count); }},
        {core::kTuneAction, true, Tune},
    };
}

int SendRemoteRequest(const core::RemoteRequest& request)
{
    const std::string title = forms::Application->Title();
    const std::string folder = WorkingFolder();
    const auto fail = [&](const std::string& message) {
        std::cerr << title << ": " << message << std::endl;
        return 1;
    };
    // Without a bus no program can be reached, and none is started.
    if (folder.empty() || !core::SessionBusKnown())
        return fail(forms::messages::NoProgramInFolder(folder.empty() ? "." : folder));
    const std::string id = core::ProgramIdForFolder(KORVANE_APPLICATION_ID, folder);

    // The command line path gets here before the application is initialised, so giomm has to be
    // set up before its types are used.
    Gio::init();
    try {
        const auto bus = Gio::DBus::Connection::get_sync(Gio::DBus::BUS_TYPE_SESSION);
        std::vector<Glib::VariantBase> parameter;
        // The parameter travels as an array of none or one: a request without a channel sends an
        // empty array, channel 12 sends a single integer 12.
        if (request.channel) parameter.push_back(Glib::Variant<int>::create(*request.channel));
        // org.gtk.Actions.Activate(action, parameter, platform data). Never
        // starts a program: a remote only reaches one that runs.
        bus->call_sync(core::ObjectPathForId(id), "org.gtk.Actions", "Activate",
                       Glib::VariantContainerBase::create_tuple(
                           {Glib::Variant<Glib::ustring>::create(request.action),
                            Glib::Variant<std::vector<Glib::VariantBase>>::create(parameter),
                            Glib::Variant<std::map<Glib::ustring, Glib::VariantBase>>::create({})}),
                       {}, id, -1, Gio::DBus::CALL_FLAGS_NO_AUTO_START);
        // Reaching this means the call came back without an error; the reply carries no result
        // from the action itself.
        return 0;
    } catch (const Gio::DBus::Error& error) {
        // Both codes mean that nobody owns the ID on the bus, which is the ordinary case of no
        // program running in this folder.
        if (error.code() == Gio::DBus::Error::SERVICE_UNKNOWN ||
            error.code() == Gio::DBus::Error::NAME_HAS_NO_OWNER)
            return fail(forms::messages::NoProgramInFolder(folder));
        return fail(forms::messages::RemoteFailed(std::string(error.what())));
    } catch (const Glib::Error& error) {
        // Takes errors outside the D-Bus domain, such as a failed connection. The D-Bus class
        // derives from this one, so its handler has to stand first.
        return fail(forms::messages::RemoteFailed(std::string(error.what())));
    }
}
