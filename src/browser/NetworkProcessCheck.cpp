/*
 * Races a cookie-policy request to the engine against a one-shot deadline: the reply cancels the
 * deadline, and if the deadline runs out first the caller's callback runs.
 */
#include "browser/NetworkProcessCheck.h"

#include "browser/EngineProcesses.h"
#include "forms/Dispatch.h"

#include <utility>

namespace browser {

NetworkProcessCheck::~NetworkProcessCheck() { Cancel(); }

void NetworkProcessCheck::Cancel()
{
    deadline_.Cancel();
    // The pending request then finishes with G_IO_ERROR_CANCELLED, which its callback checks
    // before using the raw `this` it was given.
    if (question_) g_cancellable_cancel(question_.get());
    question_.reset();
}

void NetworkProcessCheck::Ask(std::function<void()> silent)
{
    // Otherwise a late reply to the earlier question could cancel the new deadline.
    Cancel();
    question_.reset(g_cancellable_new());
    WebKitCookieManager* cookies =
        webkit_website_data_manager_get_cookie_manager(webkit_web_view_get_website_data_manager(view_));
    webkit_cookie_manager_get_accept_policy(
        cookies, question_.get(),
        [](GObject* manager, GAsyncResult* result, gpointer check) {
            GError* error = nullptr;
            webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
            const core::GLibPtr<GError> failed(error);
            // Cancelled, the check may be gone: nothing is touched.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
            // Any other error also counts as an answer, since only a reply's arrival matters, not
            // the policy.
            forms::Dispatch([&] { static_cast<NetworkProcessCheck*>(check)->deadline_.Cancel(); });
        },
        this);
    deadline_.After(kAnswerWithin, [this, silent = std::move(silent)] {
        // An answer that came while this process was busy itself is taken
        // in before the verdict.
        deadline_.Later([silent] { silent(); });
    });
}

void EndNetworkProcess()
{
    EngineProcessFinder finder;
    // Other kinds of engine process are passed over.
    for (const EngineProcess& process : finder.Find())
        if (process.What() == EngineProcess::Kind::Network) process.End();
}

}  // namespace browser
