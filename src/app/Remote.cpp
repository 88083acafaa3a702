#include "app/Remote.h"

#include "app/WebBrowser.h"
#include "core/Keypad.h"
#include "core/ProgramId.h"
#include "forms/Messages.h"

#include <gio/gio.h>

#include <filesystem>
#include <iostream>
#include <memory>

#ifndef KORVANE_APPLICATION_ID
#error "the build gives the application ID"
#endif

namespace {

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

std::string WorkingFolder()
{
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::canonical(std::filesystem::current_path(failed), failed);
    return failed ? std::string() : folder.string();
}

void Step(forms::TUDBtnType button)
{
    if (Form1) Form1->UpDown1.Step(button);
}

// The register command's steps that show its channel, and nothing else.
void Tune(int channel)
{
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
        {core::kChannelUpAction, false, [](int) { Step(forms::TUDBtnType::btNext); }},
        {core::kChannelDownAction, false, [](int) { Step(forms::TUDBtnType::btPrev); }},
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

    GError* failure = nullptr;
    const std::unique_ptr<GDBusConnection, ObjectDeleter> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure));
    if (!bus) {
        const std::unique_ptr<GError, ErrorDeleter> error(failure);
        return fail(forms::messages::RemoteFailed(error->message));
    }
    GVariantBuilder parameter;
    g_variant_builder_init(&parameter, G_VARIANT_TYPE("av"));
    if (request.channel) g_variant_builder_add(&parameter, "v", g_variant_new_int32(*request.channel));
    // org.gtk.Actions.Activate(action, parameter, platform data). Never
    // starts a program: a remote only reaches one that runs.
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), id.c_str(), core::ObjectPathForId(id).c_str(), "org.gtk.Actions", "Activate",
        g_variant_new("(sava{sv})", request.action, &parameter, nullptr), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &failure);
    if (reply) {
        g_variant_unref(reply);
        return 0;
    }
    const std::unique_ptr<GError, ErrorDeleter> error(failure);
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return fail(forms::messages::NoProgramInFolder(folder));
    return fail(forms::messages::RemoteFailed(error->message));
}
