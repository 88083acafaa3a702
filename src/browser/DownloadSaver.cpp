#include "browser/DownloadSaver.h"

#include "core/DownloadFile.h"
#include "core/GLibPtr.h"
#include "core/LeftOverFiles.h"
#include "forms/Messages.h"
#include "forms/Signal.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>

namespace browser {
namespace {

std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

}  // namespace

// One download from its start to its end.
class DownloadSaver::Transfer {
public:
    Transfer(DownloadSaver& saver, WebKitDownload* download)
        : saver_(saver), download_(WEBKIT_DOWNLOAD(g_object_ref(download)))
    {
        forms::ConnectSignal<&Transfer::DecideDestination>(download, "decide-destination", this);
        forms::ConnectSignal<&Transfer::CreatedDestination>(download, "created-destination", this);
        forms::ConnectSignal<&Transfer::Failed>(download, "failed", this);
        forms::ConnectSignal<&Transfer::Finished>(download, "finished", this);
    }

    ~Transfer()
    {
        g_signal_handlers_disconnect_by_data(download_.get(), this);
        if (!ended_) {
            // The pane goes while the download runs: it stops, and only its
            // own partial file goes with it.
            webkit_download_cancel(download_.get());
            RemovePartial();
        }
    }

private:
    gboolean DecideDestination(gchar* suggested)
    {
        folder_ = FolderOverride().empty() ? core::UserDownloadFolder() : FolderOverride();
        core::RemoveLeftOverPartialDownloadsOnce(folder_);  // of a run that was killed
        name_ = core::SafeDownloadName(suggested ? suggested : "");
        partial_ = core::PartialDownloadPath(folder_, name_);
        const core::GCharPtr uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
        webkit_download_set_allow_overwrite(download_.get(), FALSE);
        webkit_download_set_destination(download_.get(), uri.get());
        return TRUE;
    }

    void CreatedDestination(gchar*) { created_ = true; }

    void Failed(GError* error)
    {
        failed_ = true;
        RemovePartial();
        std::string reason;
        if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
            reason = forms::messages::DownloadCannotWrite();
        else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK))
            reason = forms::messages::DownloadInterrupted();
        else
            reason = error ? error->message : "";
        failure_ = forms::messages::DownloadFailed(name_.empty() ? "download" : name_, reason);
    }

    void Finished()
    {
        ended_ = true;
        if (failed_) return saver_.Ended(this, failure_);
        const auto placed = core::MoveIntoPlace(partial_, folder_, name_);
        if (const auto* error = std::get_if<core::FileError>(&placed)) {
            RemovePartial();
            return saver_.Ended(this, forms::messages::DownloadFailed(name_, g_strerror(error->Error())));
        }
        const std::string& path = std::get<std::string>(placed);
        const core::GCharPtr base(g_path_get_basename(path.c_str()));
        saver_.Ended(this, forms::messages::DownloadSaved(base.get(), folder_));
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
    std::string folder_;
    std::string name_;
    std::string partial_;
    bool created_ = false;
    bool failed_ = false;
    bool ended_ = false;
    std::string failure_;
};

DownloadSaver::DownloadSaver(WebKitWebView* view, Report report)
    : view_(view), context_(webkit_web_view_get_context(view)), report_(std::move(report))
{
    forms::ConnectSignal<&DownloadSaver::Started>(context_, "download-started", this);
}

DownloadSaver::~DownloadSaver()
{
    g_signal_handlers_disconnect_by_data(context_, this);
    transfers_.clear();
}

void DownloadSaver::SetFolder(const std::string& folder) { FolderOverride() = folder; }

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

void DownloadSaver::Started(WebKitDownload* download)
{
    // The context is shared by every pane: each saves its own view's.
    if (webkit_download_get_web_view(download) != view_) return;
    transfers_.push_back(std::make_unique<Transfer>(*this, download));
}

void DownloadSaver::Ended(Transfer* transfer, const std::string& sentence)
{
    // Reported first: the transfer goes with its entry.
    if (report_) report_(sentence);
    transfers_.remove_if([&](const std::unique_ptr<Transfer>& owned) { return owned.get() == transfer; });
}

}  // namespace browser
