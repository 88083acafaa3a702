#include "browser/HungPageGuard.h"

#include "forms/Signal.h"

#include <glibmm/main.h>

#include <vector>

namespace browser {

HungPageGuard::HungPageGuard(WebKitWebView* view) : view_(view)
{
    forms::ConnectSignal<&HungPageGuard::LoadChanged>(view_, "load-changed", this);
    forms::ConnectSignal<&HungPageGuard::UriChanged>(view_, "notify::uri", this);
    forms::ConnectSignal<&HungPageGuard::ResponsivenessChanged>(view_, "notify::is-web-process-responsive",
                                                                this);
    forms::ConnectSignal<&HungPageGuard::ScriptDialog>(view_, "script-dialog", this);
}

HungPageGuard::~HungPageGuard()
{
    restart_.disconnect();
    g_signal_handlers_disconnect_by_data(view_, this);
    CloseDialog();
}

void HungPageGuard::Request(const UserNavigation& navigation)
{
    pending_ = navigation;
    CloseDialog();
    if (!webkit_web_view_get_is_web_process_responsive(view_))
        Restart();
    else
        navigation.CarryOut(view_, UserNavigation::Process::Same);
}

bool HungPageGuard::ResumePending()
{
    CloseDialog();
    if (!pending_) return false;
    restart_.disconnect();
    pending_->CarryOut(view_, UserNavigation::Process::Fresh);
    return true;
}

void HungPageGuard::LoadChanged(WebKitLoadEvent event)
{
    if (event != WEBKIT_LOAD_STARTED) return;
    // The engine has taken up the request: the page that held it has gone.
    pending_.reset();
    restart_.disconnect();
    CloseDialog();
}

void HungPageGuard::UriChanged(GParamSpec*)
{
    // Outside a load, a new address is a move within the page: taken up too.
    if (!webkit_web_view_is_loading(view_)) pending_.reset();
}

void HungPageGuard::ResponsivenessChanged(GParamSpec*)
{
    if (pending_ && !webkit_web_view_get_is_web_process_responsive(view_)) RestartSoon();
}

gboolean HungPageGuard::ScriptDialog(WebKitScriptDialog* dialog)
{
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    }
    if (pending_) {
        // The user has asked to move on and the page asks again: it is in
        // the way. Answered at once (cancel), unseen.
        RestartSoon();
        return TRUE;
    }
    CloseDialog();
    dialog_ = webkit_script_dialog_ref(dialog);
    return FALSE;  // the engine shows it
}

void HungPageGuard::CloseDialog()
{
    if (!dialog_) return;
    webkit_script_dialog_close(dialog_);
    webkit_script_dialog_unref(dialog_);
    dialog_ = nullptr;
    // Closing answers the page but leaves the engine's box over the view
    // (a child of its own type); it goes as when its button is pressed.
    std::vector<GtkWidget*> boxes;
    gtk_container_forall(
        GTK_CONTAINER(view_),
        [](GtkWidget* child, gpointer found) {
            if (g_strcmp0(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl") == 0)
                static_cast<std::vector<GtkWidget*>*>(found)->push_back(child);
        },
        &boxes);
    for (GtkWidget* box : boxes) gtk_widget_destroy(box);
}

void HungPageGuard::RestartSoon()
{
    if (restart_.connected()) return;
    restart_ = Glib::signal_idle().connect([this] {
        forms::Dispatch([this] { Restart(); });
        return false;
    });
}

void HungPageGuard::Restart()
{
    restart_.disconnect();
    CloseDialog();
    const std::optional<UserNavigation> navigation = pending_;
    webkit_web_view_terminate_web_process(view_);
    if (navigation) {
        pending_ = navigation;
        navigation->CarryOut(view_, UserNavigation::Process::Fresh);
    }
}

}  // namespace browser
