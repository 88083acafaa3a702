#include "forms/RemoteInbox.h"

#include "core/ScopeExit.h"
#include "forms/Dispatch.h"

#include <gtk/gtk.h>

#include <climits>
#include <mutex>
#include <utility>

namespace forms {

struct RemoteInbox::Shared {
    struct Request {
        std::string name;
        bool takesNumber;
    };
    // Fixed before the filter is added.
    std::string path;
    std::vector<Request> requests;
    GMainContext* context = nullptr;

    std::mutex lock;
    // Under the lock: what waits, and whether an idle turn is asked for.
    std::optional<std::pair<std::size_t, int>> numbered;  // the newest numbered request
    std::vector<int> counts;                              // the plain ones since, by action
    bool asked = false;
    // The calls taken in and not yet answered: each is answered once what
    // it asked for has been carried out (or dropped), so that a caller that
    // waits for the answer finds it done, as with the application's own
    // actions. Under a flood only the newest few wait for theirs.
    std::vector<GDBusMessage*> unanswered;
    // Main loop only: the inbox, while it lives.
    RemoteInbox* inbox = nullptr;

    void DropWaiting()
    {
        numbered.reset();
        counts.assign(requests.size(), 0);
    }
};

namespace {

// How many calls at most wait for their answer.
constexpr std::size_t kMostUnanswered = 64;

// Answers each of `calls` as the application answers it (taken), and lets
// it go.
void Answer(GDBusConnection* connection, std::vector<GDBusMessage*>& calls)
{
    for (GDBusMessage* call : calls) {
        GDBusMessage* reply = g_dbus_message_new_method_reply(call);
        g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(reply);
        g_object_unref(call);
    }
    calls.clear();
}

// The action and the number of an Activate call that is a valid request of
// one of `requests`; nothing for any other call.
std::optional<std::pair<std::size_t, int>> ReadRequest(
    GDBusMessage* message, const std::vector<RemoteInbox::Shared::Request>& requests)
{
    GVariant* body = g_dbus_message_get_body(message);
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(sava{sv})"))) return std::nullopt;
    const gchar* name = nullptr;
    GVariant* parameters = nullptr;
    g_variant_get(body, "(&s@ava{sv})", &name, &parameters, nullptr);
    std::optional<std::pair<std::size_t, int>> found;
    for (std::size_t i = 0; i < requests.size() && !found; ++i) {
        if (requests[i].name != name) continue;
        const gsize given = g_variant_n_children(parameters);
        if (!requests[i].takesNumber && given == 0) found = std::pair{i, 0};
        if (requests[i].takesNumber && given == 1) {
            GVariant* boxed = g_variant_get_child_value(parameters, 0);
            GVariant* number = g_variant_get_variant(boxed);
            if (g_variant_is_of_type(number, G_VARIANT_TYPE_INT32))
                found = std::pair{i, static_cast<int>(g_variant_get_int32(number))};
            g_variant_unref(number);
            g_variant_unref(boxed);
        }
        break;
    }
    g_variant_unref(parameters);
    return found;
}

}  // namespace

RemoteInbox::RemoteInbox(GDBusConnection* connection, const std::string& objectPath,
                         std::vector<TAction> actions, std::function<bool()> takesInput)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      actions_(std::move(actions)),
      takesInput_(std::move(takesInput)),
      shared_(std::make_shared<Shared>())
{
    shared_->path = objectPath;
    for (const TAction& action : actions_) shared_->requests.push_back({action.Name, action.TakesNumber});
    shared_->context = g_main_context_default();
    shared_->counts.assign(actions_.size(), 0);
    shared_->inbox = this;
    // The filter runs on the bus's thread and may still run once it is
    // removed: it holds the shared part until the bus lets it go.
    filter_ = g_dbus_connection_add_filter(
        connection_, Filter, new std::shared_ptr<Shared>(shared_),
        [](gpointer shared) { delete static_cast<std::shared_ptr<Shared>*>(shared); });
    gdk_event_handler_set(OnEvent, this, nullptr);
}

RemoteInbox::~RemoteInbox()
{
    // The toolkit's own handler again.
    gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
    g_dbus_connection_remove_filter(connection_, filter_);
    shared_->inbox = nullptr;  // an idle turn still asked for finds nobody
    std::vector<GDBusMessage*> unanswered;
    {
        const std::lock_guard<std::mutex> held(shared_->lock);
        unanswered.swap(shared_->unanswered);
    }
    Answer(connection_, unanswered);
    g_object_unref(connection_);
}

GDBusMessage* RemoteInbox::Filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                  gpointer data)
{
    Shared& shared = **static_cast<std::shared_ptr<Shared>*>(data);
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_interface(message), "org.gtk.Actions") != 0 ||
        g_strcmp0(g_dbus_message_get_member(message), "Activate") != 0 ||
        g_strcmp0(g_dbus_message_get_path(message), shared.path.c_str()) != 0)
        return message;
    const std::optional<std::pair<std::size_t, int>> request = ReadRequest(message, shared.requests);
    if (!request) return message;  // the application's to refuse
    bool ask = false;
    std::vector<GDBusMessage*> answerNow;
    {
        const std::lock_guard<std::mutex> held(shared.lock);
        if (!(g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED)) {
            if (shared.unanswered.size() >= kMostUnanswered) {
                answerNow.push_back(shared.unanswered.front());
                shared.unanswered.erase(shared.unanswered.begin());
            }
            shared.unanswered.push_back(g_object_ref(message));
        }
        if (shared.requests[request->first].takesNumber) {
            shared.DropWaiting();
            shared.numbered = request;
        } else if (int& count = shared.counts[request->first]; count < INT_MAX) {
            ++count;
        }
        ask = !std::exchange(shared.asked, true);
    }
    if (ask) {
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, Idle,
                              new std::shared_ptr<Shared>(*static_cast<std::shared_ptr<Shared>*>(data)),
                              [](gpointer shared) { delete static_cast<std::shared_ptr<Shared>*>(shared); });
        g_source_attach(idle, shared.context);
        g_source_unref(idle);
    }
    Answer(connection, answerNow);
    g_object_unref(message);
    return nullptr;
}

gboolean RemoteInbox::Idle(gpointer data)
{
    Shared& shared = **static_cast<std::shared_ptr<Shared>*>(data);
    if (RemoteInbox* inbox = shared.inbox) Dispatch([inbox] { inbox->CarryOut(); });
    return G_SOURCE_REMOVE;
}

void RemoteInbox::OnEvent(GdkEvent* event, gpointer inbox)
{
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_BEGIN:
        static_cast<RemoteInbox*>(inbox)->ViewerPressed();
        break;
    default:
        break;
    }
    gtk_main_do_event(event);
}

void RemoteInbox::ViewerPressed()
{
    viewerPressed_ = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> held(shared_->lock);
    shared_->DropWaiting();
}

void RemoteInbox::CarryOut()
{
    std::vector<GDBusMessage*> unanswered;
    // Answered however this ends: carried out, dropped, or left waiting.
    const core::ScopeExit answer([&] { Answer(connection_, unanswered); });
    const auto take = [&](bool all) {
        const std::lock_guard<std::mutex> held(shared_->lock);
        unanswered.swap(shared_->unanswered);
        if (!all) return;
        shared_->DropWaiting();
        shared_->asked = false;
    };
    // As a click would be: not while a modal window waits for an answer.
    if (!takesInput_()) {
        take(true);
        return;
    }
    if (viewerPressed_) {
        const auto since = std::chrono::steady_clock::now() - *viewerPressed_;
        if (since < kViewerFirst) {
            // Still asked for: what comes meanwhile only waits with it, and
            // its callers do not wait for the viewer.
            take(false);
            viewerFirst_.After(std::chrono::ceil<std::chrono::milliseconds>(kViewerFirst - since),
                               [this] { CarryOut(); });
            return;
        }
    }
    std::optional<std::pair<std::size_t, int>> numbered;
    std::vector<int> counts;
    {
        const std::lock_guard<std::mutex> held(shared_->lock);
        numbered = shared_->numbered;
        counts = shared_->counts;
        unanswered.swap(shared_->unanswered);
        shared_->DropWaiting();
        shared_->asked = false;
    }
    if (numbered) actions_[numbered->first].Execute(numbered->second);
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0) actions_[i].Execute(counts[i]);
}

}  // namespace forms
