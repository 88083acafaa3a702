#include "browser/DownloadSaver.h"

#include "core/ContentDisposition.h"
#include "core/DownloadFile.h"
#include "core/GLibPtr.h"
#include "core/LeftOverFiles.h"
#include "forms/Dispatch.h"
#include "forms/Messages.h"
#include "forms/Signal.h"

#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <libsoup/soup.h>

#include <utility>

namespace browser {
namespace {

std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

std::optional<unsigned long long>& ReserveOverride()
{
    static std::optional<unsigned long long> reserve;
    return reserve;
}

// Whether the file system of `folder` has less than its reserve free, and
// `more` bytes besides.
bool WouldCutIntoReserve(const std::string& folder, unsigned long long more)
{
    const auto space = core::DiskSpaceOf(folder);
    if (!space) return false;
    const unsigned long long reserve = ReserveOverride().value_or(core::DownloadReserve(space->total));
    return space->free < reserve || space->free - reserve < more;
}

// The progress line is rewritten at most this often.
constexpr gint64 kProgressEveryMicroseconds = 200000;

}  // namespace

// One download from its start to its end.
class DownloadSaver::Transfer {
public:
    Transfer(DownloadSaver& saver, WebKitDownload* download, bool refused)
        : saver_(saver), download_(WEBKIT_DOWNLOAD(g_object_ref(download))), refused_(refused)
    {
        forms::ConnectSignal<&Transfer::DecideDestination>(download, "decide-destination", this);
        forms::ConnectSignal<&Transfer::CreatedDestination>(download, "created-destination", this);
        forms::ConnectSignal<&Transfer::ReceivedData>(download, "received-data", this);
        forms::ConnectSignal<&Transfer::Failed>(download, "failed", this);
        forms::ConnectSignal<&Transfer::Finished>(download, "finished", this);
    }

    ~Transfer()
    {
        g_signal_handlers_disconnect_by_data(download_.get(), this);
        if (line_) saver_.progress_.Remove(*line_);
        if (!ended_) {
            // The pane goes while the download runs: it stops, and only its
            // own partial file goes with it.
            webkit_download_cancel(download_.get());
            RemovePartial();
        }
    }

    bool Refused() const { return refused_; }

    // Stops the download; it ends as failed, for `reason` (none: silently).
    void Stop(const std::string& reason)
    {
        if (ended_ || stopping_) return;
        stopping_ = true;
        stopReason_ = reason;
        webkit_download_cancel(download_.get());
    }

private:
    gboolean DecideDestination(gchar* suggested)
    {
        if (refused_ || stopping_) return TRUE;
        folder_ = FolderOverride().empty() ? core::UserDownloadFolder() : FolderOverride();
        core::RemoveLeftOverPartialDownloadsOnce(folder_);  // of a run that was killed
        name_ = core::SafeDownloadName(SentName().value_or(suggested ? suggested : ""));
        const auto partial = core::PartialDownloadPath(folder_, name_);
        if (const auto* error = std::get_if<core::FileError>(&partial)) {
            Stop(forms::messages::DownloadFolderUnusable(*error));
            return TRUE;
        }
        partial_ = std::get<std::string>(partial);
        if (WouldCutIntoReserve(folder_, ExpectedBytes())) {
            Stop(forms::messages::DownloadDiskFull());
            return TRUE;
        }
        const core::GCharPtr uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
        webkit_download_set_allow_overwrite(download_.get(), FALSE);
        webkit_download_set_destination(download_.get(), uri.get());
        line_ = saver_.progress_.Add(ProgressText(), [this] { Stop(forms::messages::DownloadStopped()); });
        return TRUE;
    }

    void CreatedDestination(gchar*) { created_ = true; }

    void ReceivedData(guint64)
    {
        if (stopping_ || folder_.empty()) return;
        // The disk may fill from elsewhere too: the reserve holds throughout.
        if (WouldCutIntoReserve(folder_, 0)) return Stop(forms::messages::DownloadDiskFull());
        const gint64 now = g_get_monotonic_time();
        if (line_ && now - shownAt_ >= kProgressEveryMicroseconds) {
            shownAt_ = now;
            saver_.progress_.Update(*line_, ProgressText());
        }
    }

    void Failed(GError* error)
    {
        failed_ = true;
        RemovePartial();
        if (refused_) return;
        std::string reason = stopReason_;
        if (!stopping_) {
            if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
                reason = folder_.empty() || !WouldCutIntoReserve(folder_, 0)
                             ? forms::messages::DownloadCannotWrite()
                             : forms::messages::DownloadDiskFull();
            else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK))
                reason = forms::messages::DownloadInterrupted();
            else
                reason = error ? error->message : "";
        }
        failure_ = forms::messages::DownloadFailed(ShownName(), reason);
    }

    void Finished()
    {
        ended_ = true;
        if (line_) saver_.progress_.Remove(*std::exchange(line_, std::nullopt));
        if (failed_) return saver_.Ended(this, failure_);
        const auto placed = core::MoveIntoPlace(partial_, folder_, name_);
        if (const auto* error = std::get_if<core::FileError>(&placed)) {
            RemovePartial();
            const std::string reason = core::IsDiskFull(error->Error()) ? forms::messages::DownloadDiskFull()
                                                                        : g_strerror(error->Error());
            return saver_.Ended(this, forms::messages::DownloadFailed(ShownName(), reason));
        }
        const std::string& path = std::get<std::string>(placed);
        const core::GCharPtr base(g_path_get_basename(path.c_str()));
        saver_.Ended(this, forms::messages::DownloadSaved(core::ShortNameForNotice(base.get()), folder_));
    }

    // The name the server's header suggests, read by the program: the
    // engine's own suggestion takes an extended name only in UTF-8 or
    // Latin-1, and one in Shift_JIS became the address's last part. (A raw
    // Shift_JIS name is lost before either reading: the network library
    // makes a header valid UTF-8 with replacement marks.)
    std::optional<std::string> SentName() const
    {
        WebKitURIResponse* response = webkit_download_get_response(download_.get());
        SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
        const char* disposition =
            headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
        if (!disposition) return std::nullopt;
        return core::DispositionFileName(core::HeaderBytes(disposition));
    }

    // The size the server announced, 0 when it did not.
    unsigned long long ExpectedBytes() const
    {
        WebKitURIResponse* response = webkit_download_get_response(download_.get());
        return response ? webkit_uri_response_get_content_length(response) : 0;
    }

    std::string ShownName() const { return core::ShortNameForNotice(name_.empty() ? "download" : name_); }

    std::string ProgressText() const
    {
        return forms::messages::DownloadRunning(
            ShownName(), webkit_download_get_received_data_length(download_.get()), ExpectedBytes());
    }

    // Only a file this download created is removed, never one that was
    // there before.
    void RemovePartial()
    {
        if (created_ && !partial_.empty()) g_unlink(partial_.c_str());
        created_ = false;
    }

    DownloadSaver& saver_;
    forms::GObjectPtr<WebKitDownload> download_;
    bool refused_;
    std::string folder_;
    std::string name_;
    std::string partial_;
    std::optional<int> line_;
    gint64 shownAt_ = 0;
    bool created_ = false;
    bool failed_ = false;
    bool ended_ = false;
    bool stopping_ = false;
    std::string stopReason_;
    std::string failure_;
};

DownloadSaver::DownloadSaver(WebKitWebView* view, Gtk::Overlay& overlay, PaneNotice& notice)
    : view_(view),
      context_(webkit_web_view_get_context(view)),
      notice_(notice),
      gate_(view),
      progress_(overlay)
{
    forms::ConnectSignal<&DownloadSaver::Started>(context_, "download-started", this);
    // After the gate's own handler, which watches the page's navigations.
    forms::ConnectSignal<&DownloadSaver::DecidePolicy>(view_, "decide-policy", this);
    forms::ConnectSignal<&DownloadSaver::LoadChanged>(view_, "load-changed", this);
}

DownloadSaver::~DownloadSaver()
{
    g_signal_handlers_disconnect_by_data(context_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    sweep_.disconnect();
    transfers_.clear();
    ended_.clear();
}

void DownloadSaver::SetFolder(const std::string& folder) { FolderOverride() = folder; }

void DownloadSaver::SetReserve(std::optional<unsigned long long> bytes) { ReserveOverride() = bytes; }

bool DownloadSaver::ShouldSave(WebKitResponsePolicyDecision* decision)
{
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr) {
        char* disposition = nullptr;
        if (soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
            const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
            g_free(disposition);
            if (attachment) return true;
        }
    }
    return webkit_response_policy_decision_is_main_frame_main_resource(decision) &&
           !webkit_response_policy_decision_is_mime_type_supported(decision);
}

gboolean DownloadSaver::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!ShouldSave(response)) return FALSE;  // the engine shows it
    if (!gate_.AskedFor(response)) {
        webkit_policy_decision_ignore(decision);
        if (gate_.TellRefusal()) Refuse(forms::messages::DownloadNotAsked());
        return TRUE;
    }
    if (Running() >= kMostAtOnce) {
        webkit_policy_decision_ignore(decision);
        Refuse(forms::messages::DownloadsTooMany(kMostAtOnce));
        return TRUE;
    }
    ++approved_;
    approvedAt_ = std::chrono::steady_clock::now();
    webkit_policy_decision_download(decision);
    return TRUE;
}

void DownloadSaver::LoadChanged(WebKitLoadEvent event)
{
    // What the notice says is news of the page that goes now (a file it
    // saved, or tried to): none of the next one's.
    if (event == WEBKIT_LOAD_COMMITTED) notice_.Hide();
}

void DownloadSaver::Refuse(const std::string& sentence) { notice_.Show(sentence); }

int DownloadSaver::Running() const
{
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
    if (approved_ > 0 && std::chrono::steady_clock::now() - approvedAt_ > std::chrono::seconds(30))
        approved_ = 0;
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
    transfers_.push_back(std::make_unique<Transfer>(*this, download, refused));
    if (refused) transfers_.back()->Stop("");
}

void DownloadSaver::Ended(Transfer* transfer, const std::string& sentence)
{
    if (!transfer->Refused() && !sentence.empty()) notice_.Show(sentence);
    // Ended inside one of the download's own signals: the transfer is
    // freed at the next main-loop turn.
    for (auto owned = transfers_.begin(); owned != transfers_.end(); ++owned)
        if (owned->get() == transfer) {
            ended_.push_back(std::move(*owned));
            transfers_.erase(owned);
            break;
        }
    if (!sweep_.connected())
        sweep_ = Glib::signal_idle().connect([this] {
            forms::Dispatch([this] { ended_.clear(); });
            return false;
        });
}

}  // namespace browser
