#include "browser/DownloadSaver.h"

#include "forms/Dispatch.h"
#include "forms/Messages.h"
#include "forms/Signal.h"

#include <glibmm/main.h>
#include <libsoup/soup.h>

#include <utility>

namespace browser {

DownloadSaver::DownloadSaver(WebKitWebView* view, DownloadPlace place, Gtk::Overlay& overlay,
                             PaneNotice& notice, ShowPage showPage)
    : view_(view),
      context_(webkit_web_view_get_context(view)),
      notice_(notice),
      showPage_(std::move(showPage)),
      place_(std::move(place)),
      gate_(view),
      progress_(overlay)
{
    started_ = forms::ConnectSignal<&DownloadSaver::Started>(context_, "download-started", this);
}

DownloadSaver::~DownloadSaver()
{
    // The signal goes first, so that no new transfer is made during the teardown. Clearing the
    // transfers cancels those still running, and needs the progress lines still alive.
    started_.Disconnect();
    sweep_.Cancel();
    transfers_.clear();
    ended_.clear();
}

namespace {

bool IsAttachment(WebKitResponsePolicyDecision* decision)
{
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    char* disposition = nullptr;
    if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr))
        return false;
    const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    return attachment;
}

}  // namespace

bool DownloadSaver::ShouldSave(WebKitResponsePolicyDecision* decision)
{
    return IsAttachment(decision) || (webkit_response_policy_decision_is_main_frame_main_resource(decision) &&
                                      !webkit_response_policy_decision_is_mime_type_supported(decision));
}

bool DownloadSaver::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    const guint status = answer ? webkit_uri_response_get_status_code(answer) : 0;
    // Nothing to show: the engine would leave the pane empty.
    const bool nothing = status == SOUP_STATUS_NO_CONTENT || status == SOUP_STATUS_RESET_CONTENT;
    if (!nothing && !ShouldSave(response)) return false;  // the engine shows it
    if (gate_.Tuned(response)) {
        // Tuning saves nothing, and the channel before must not stay on
        // show: the load fails, and its failure brings the program's page.
        const gchar* uri = answer ? webkit_uri_response_get_uri(answer) : nullptr;
        unsaved_ = uri ? uri : "";
        unsavedReason_ = nothing ? forms::messages::ServerSentNothing(static_cast<int>(status))
                         : IsAttachment(response) ? forms::messages::ChannelSavesNoFile()
                                                  : forms::messages::TypeCannotBeShown();
        webkit_policy_decision_ignore(decision);
        return true;
    }
    if (nothing) return false;  // the engine's, as ever
    if (!gate_.AskedFor(response)) {
        webkit_policy_decision_ignore(decision);
        if (gate_.TellRefusal()) Refuse(forms::messages::DownloadNotAsked());
        return true;
    }
    if (Running() >= kMostAtOnce) {
        webkit_policy_decision_ignore(decision);
        Refuse(forms::messages::DownloadsTooMany(kMostAtOnce));
        return true;
    }
    ++approved_;
    approvedAt_ = std::chrono::steady_clock::now();
    webkit_policy_decision_download(decision);
    return true;
}

void DownloadSaver::LoadChanged(WebKitLoadEvent event)
{
    // What the notice says is news of the page that goes now (a file it
    // saved, or tried to): none of the next one's.
    if (event == WEBKIT_LOAD_COMMITTED) notice_.Hide();
    if (event == WEBKIT_LOAD_STARTED) unsaved_.clear();  // a file refused before is no longer this load's
}

bool DownloadSaver::LoadFailed(WebKitLoadEvent, const gchar* uri, GError* error)
{
    if (unsaved_.empty() || !g_error_matches(error, WEBKIT_POLICY_ERROR,
                                             WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return false;
    const std::string address = std::exchange(unsaved_, {});
    if (!uri || address != uri) return false;
    showPage_(address, unsavedReason_);
    return true;
}

void DownloadSaver::Refuse(const std::string& sentence) { notice_.Show(sentence); }

int DownloadSaver::Running() const
{
    // Approved downloads that have not started count too: with two transfers running and one
    // approval waiting, the sum is 3 and the next is turned away.
    int running = approved_;
    for (const auto& transfer : transfers_)
        if (!transfer->Refused()) ++running;
    return running;
}

void DownloadSaver::Started(WebKitDownload* download)
{
    // The context is shared by every pane: each saves its own view's.
    if (webkit_download_get_web_view(download) != view_) return;
    // An approval the engine never acted on does not stand for long.
    if (approved_ > 0 && std::chrono::steady_clock::now() - approvedAt_ > DownloadGate::kGestureCounts)
        approved_ = 0;
    // An approved download skips the gate, whose yes was already used up in DecidePolicy. The
    // others must pass both the gate and the limit here.
    bool refused = false;
    if (approved_ > 0) {
        --approved_;
    } else if (!gate_.AskedFor(download)) {
        refused = true;
        if (gate_.TellRefusal()) Refuse(forms::messages::DownloadNotAsked());
    } else if (Running() >= kMostAtOnce) {
        refused = true;
        Refuse(forms::messages::DownloadsTooMany(kMostAtOnce));
    }
    // A refused download gets a transfer as well, which answers its signals and keeps it from
    // choosing a destination.
    transfers_.push_back(std::make_unique<DownloadTransfer>(
        download, refused, place_, progress_,
        [this](DownloadTransfer* transfer, const std::string& sentence) { Ended(transfer, sentence); }));
    // Stopped once it is in the list, so that Ended can find it there.
    if (refused) transfers_.back()->Stop("");
}

void DownloadSaver::Ended(DownloadTransfer* transfer, const std::string& sentence)
{
    if (!transfer->Refused() && !sentence.empty()) notice_.Show(sentence);
    // Ended inside one of the download's own signals: the transfer is
    // freed at the next main-loop turn.
    for (auto owned = transfers_.begin(); owned != transfers_.end(); ++owned)
        if (owned->get() == transfer) {
            // Moving the pointer keeps the transfer alive while its own signal handler is still on
            // the stack.
            ended_.push_back(std::move(*owned));
            transfers_.erase(owned);
            break;
        }
    if (!sweep_.Pending()) sweep_.Later([this] { ended_.clear(); });
}

}  // namespace browser
