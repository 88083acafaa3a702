#include "browser/HungPageGuard.h"

#include "forms/Signal.h"

#include <glibmm/main.h>

#include <string_view>
#include <vector>

namespace browser {
namespace {

// A `javascript:` address runs in the page on show and loads nothing: it is
// taken up when the page runs it, and an alert it shows is its own.
bool RunsInPlace(const UserNavigation& navigation)
{
    constexpr std::string_view scheme = "javascript:";
    return navigation.kind == UserNavigation::Kind::Load &&
           g_ascii_strncasecmp(navigation.uri.c_str(), scheme.data(), scheme.size()) == 0;
}

struct Question {
    std::weak_ptr<HungPageGuard*> guard;
    unsigned request;
};

}  // namespace

HungPageGuard::HungPageGuard(WebKitWebView* view) : view_(view), self_(std::make_shared<HungPageGuard*>(this))
{
    forms::ConnectSignal<&HungPageGuard::LoadChanged>(view_, "load-changed", this);
    forms::ConnectSignal<&HungPageGuard::UriChanged>(view_, "notify::uri", this);
    forms::ConnectSignal<&HungPageGuard::ResponsivenessChanged>(view_, "notify::is-web-process-responsive",
                                                                this);
    forms::ConnectSignal<&HungPageGuard::ScriptDialog>(view_, "script-dialog", this);
    forms::ConnectSignal<&HungPageGuard::Terminated>(view_, "web-process-terminated", this);
}

HungPageGuard::~HungPageGuard()
{
    restart_.disconnect();
    deadline_.disconnect();
    g_signal_handlers_disconnect_by_data(view_, this);
    CloseDialog();
}

void HungPageGuard::Request(const UserNavigation& navigation)
{
    ++request_;
    restarted_ = false;
    restart_.disconnect();
    deadline_.disconnect();
    CloseDialog();
    const bool inPlace = RunsInPlace(navigation);
    if (inPlace)
        pending_.reset();
    else
        pending_ = navigation;
    if (!inPlace && !webkit_web_view_get_is_web_process_responsive(view_)) {
        Restart();
        return;
    }
    CarryOut(navigation, UserNavigation::Process::Same);
    if (pending_) AskForAnswer();
}

bool HungPageGuard::ResumePending()
{
    CloseDialog();
    if (!pending_) return false;
    restart_.disconnect();
    deadline_.disconnect();
    restarted_ = true;
    CarryOut(*pending_, UserNavigation::Process::Fresh);
    return true;
}

void HungPageGuard::CarryOut(const UserNavigation& navigation, UserNavigation::Process process)
{
    carryingOut_ = true;
    navigation.CarryOut(view_, process);
    carryingOut_ = false;
}

void HungPageGuard::AskForAnswer()
{
    // A web process still starting has no page that could hold the request.
    if (!pageShown_) return;
    webkit_web_view_evaluate_javascript(
        view_, "0", -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Question> question(static_cast<Question*>(data));
            GError* error = nullptr;
            if (JSCValue* value =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
                g_object_unref(value);
            const bool answered = !error;
            g_clear_error(&error);
            if (!answered) return;
            if (const std::shared_ptr<HungPageGuard*> guard = question->guard.lock())
                forms::Dispatch([&] { (*guard)->Answered(question->request); });
        },
        new Question{self_, request_});
    deadline_ = Glib::signal_timeout().connect(
        [this] {
            forms::Dispatch([this] {
                if (pending_ && !restarted_) Restart();
            });
            return false;
        },
        static_cast<unsigned>(kAnswerWithin.count()));
}

void HungPageGuard::Answered(unsigned request)
{
    if (request == request_) TakenUp();
}

void HungPageGuard::TakenUp()
{
    pending_.reset();
    restart_.disconnect();
    deadline_.disconnect();
}

void HungPageGuard::LoadChanged(WebKitLoadEvent event)
{
    if (event == WEBKIT_LOAD_COMMITTED) pageShown_ = true;
    if (event != WEBKIT_LOAD_STARTED) return;
    // The engine has taken up the request: the page that held it has gone.
    TakenUp();
    CloseDialog();
}

void HungPageGuard::UriChanged(GParamSpec*)
{
    // The engine names the address it was asked for at once, inside the
    // request; any later change is the engine's report of a move (within the
    // page, or the start of a load): taken up.
    if (!carryingOut_) TakenUp();
}

void HungPageGuard::Terminated(WebKitWebProcessTerminationReason)
{
    // The next web process starts with no page until one commits.
    pageShown_ = false;
}

void HungPageGuard::ResponsivenessChanged(GParamSpec*)
{
    if (pending_ && !restarted_ && !webkit_web_view_get_is_web_process_responsive(view_)) RestartSoon();
}

gboolean HungPageGuard::ScriptDialog(WebKitScriptDialog* dialog)
{
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    }
    if (pending_ && !restarted_) {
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
    deadline_.disconnect();
    CloseDialog();
    const std::optional<UserNavigation> navigation = pending_;
    webkit_web_view_terminate_web_process(view_);
    if (navigation) {
        pending_ = navigation;
        restarted_ = true;
        CarryOut(*navigation, UserNavigation::Process::Fresh);
    }
}

}  // namespace browser
