/*
 * Carries one download through the engine's signals. DecideDestination picks the folder, the name
 * and a partial path, ReceivedData watches the disk and refreshes the progress line, and Finished
 * moves the partial file into place. Stop just records a reason and cancels: the outcome is worked
 * out in Failed, and Finished then reports it to the owner. The flags for refused, stopping,
 * failed and finished decide what each handler still does.
 */
#include "browser/DownloadTransfer.h"

#include "core/ContentDisposition.h"
#include "core/DownloadFile.h"
#include "core/GLibPtr.h"
#include "core/LeftOverFiles.h"
#include "forms/Messages.h"
#include "forms/Signal.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <utility>

namespace browser {
namespace {

// The progress line is rewritten at most this often.
constexpr gint64 kProgressEveryMicroseconds = 200000;

// A null error, or one from another domain, matches neither test and comes out as Other.
core::DownloadError ErrorOf(const GError* error)
{
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION))
        return core::DownloadError::Destination;
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK))
        return core::DownloadError::Network;
    return core::DownloadError::Other;
}

}  // namespace

// Holds a reference of its own to the download. `place` and `progress` are kept as references, so
// both must outlive the transfer.
DownloadTransfer::DownloadTransfer(WebKitDownload* download, bool refused, const DownloadPlace& place,
                                   DownloadProgress& progress, Ended ended)
    : download_(WEBKIT_DOWNLOAD(g_object_ref(download))),
      refused_(refused),
      place_(place),
      progress_(progress),
      ended_(std::move(ended))
{
    connections_.push_back(
        forms::ConnectSignal<&DownloadTransfer::DecideDestination>(download, "decide-destination", this));
    connections_.push_back(
        forms::ConnectSignal<&DownloadTransfer::CreatedDestination>(download, "created-destination", this));
    connections_.push_back(
        forms::ConnectSignal<&DownloadTransfer::ReceivedData>(download, "received-data", this));
    connections_.push_back(forms::ConnectSignal<&DownloadTransfer::Failed>(download, "failed", this));
    connections_.push_back(forms::ConnectSignal<&DownloadTransfer::Finished>(download, "finished", this));
}

DownloadTransfer::~DownloadTransfer()
{
    // Before the cancel below, whose failure is no news to anyone.
    connections_.clear();
    // The line's stop callback holds this object, so the line must not outlive it.
    if (line_) progress_.Remove(*line_);
    if (!finished_) {
        webkit_download_cancel(download_.get());
        RemovePartial();
    }
}

void DownloadTransfer::Stop(const std::string& reason)
{
    // The first reason stands: a click on the stop button after the disk ran short does not
    // replace it. After the end there is nothing left to cancel.
    if (finished_ || stopping_) return;
    stopping_ = true;
    stopReason_ = reason;
    webkit_download_cancel(download_.get());
}

gboolean DownloadTransfer::DecideDestination(gchar* suggested)
{
    // TRUE tells the engine the signal is handled, so its default choice of destination does not
    // run.
    if (refused_ || stopping_) return TRUE;
    folder_ = place_.folder.empty() ? core::UserDownloadFolder() : place_.folder;
    core::RemoveLeftOverPartialDownloadsOnce(folder_);  // of a run that was killed
    // The server's own header comes first, then the engine's suggestion, then an empty string;
    // whichever it is goes through SafeDownloadName before it becomes part of a path.
    name_ = core::SafeDownloadName(SentName().value_or(suggested ? suggested : ""));
    const auto partial = core::PartialDownloadPath(folder_, name_);
    if (const auto* error = std::get_if<core::FileError>(&partial)) {
        Stop(forms::messages::DownloadFolderUnusable(*error));
        return TRUE;
    }
    partial_ = std::get<std::string>(partial);
    // With no announced size this asks for 0 bytes, so it checks just that the reserve is still
    // free; ReceivedData goes on checking as the file grows.
    if (CutsIntoReserve(ExpectedBytes())) {
        Stop(forms::messages::DownloadDiskFull());
        return TRUE;
    }
    const core::GCharPtr uri(g_filename_to_uri(partial_.c_str(), nullptr, nullptr));
    // If a file already has the partial name, the engine fails the download instead of writing
    // over it.
    webkit_download_set_allow_overwrite(download_.get(), FALSE);
    webkit_download_set_destination(download_.get(), uri.get());
    // Added last, so a download turned away above never shows a line.
    line_ = progress_.Add(ProgressText(), [this] { Stop(forms::messages::DownloadStopped()); });
    return TRUE;
}

// From here on the partial file is this download's own, and RemovePartial may delete it.
void DownloadTransfer::CreatedDestination(gchar*) { created_ = true; }

void DownloadTransfer::ReceivedData(guint64)
{
    // An empty folder means no destination was chosen yet, so there is no disk to measure.
    if (stopping_ || folder_.empty()) return;
    // The disk may fill from elsewhere too: the reserve holds throughout.
    if (CutsIntoReserve(0)) return Stop(forms::messages::DownloadDiskFull());
    const gint64 now = g_get_monotonic_time();
    // The gap is 200000 microseconds, so data arriving in many small pieces rewrites the line at
    // most five times a second.
    if (line_ && now - shownAt_ >= kProgressEveryMicroseconds) {
        shownAt_ = now;
        progress_.Update(*line_, ProgressText());
    }
}

void DownloadTransfer::Failed(GError* error)
{
    failed_ = true;
    RemovePartial();
    // The failure sentence stays empty, so the owner has nothing to show for a refused download.
    if (refused_) return;
    namespace messages = forms::messages;
    // A stop asked for here also arrives as a failure, so the stopping flag goes into the choice
    // along with the engine's error and the state of the disk.
    switch (
        core::ClassifyDownloadFailure(stopping_, ErrorOf(error), !folder_.empty() && CutsIntoReserve(0))) {
    case core::DownloadFailure::Stopped:
        failure_ = messages::DownloadFailed(ShownName(), stopReason_);
        break;
    case core::DownloadFailure::CannotWrite:
        failure_ = messages::DownloadFailed(ShownName(), messages::DownloadCannotWrite());
        break;
    case core::DownloadFailure::DiskFull:
        failure_ = messages::DownloadFailed(ShownName(), messages::DownloadDiskFull());
        break;
    case core::DownloadFailure::Interrupted:
        failure_ = messages::DownloadFailed(ShownName(), messages::DownloadInterrupted());
        break;
    case core::DownloadFailure::EngineMessage:
        failure_ = messages::DownloadFailed(ShownName(), error ? error->message : "");
        break;
    }
}

void DownloadTransfer::Finished()
{
    // Set before anything else: from now on Stop does nothing, and the destructor neither cancels
    // nor removes a file.
    finished_ = true;
    // Emptying line_ keeps the destructor from removing the line a second time.
    if (line_) progress_.Remove(*std::exchange(line_, std::nullopt));
    // This signal follows a failure too, so the owner is told here in both cases, and once.
    if (failed_) return ended_(this, failure_);
    // The final name is settled only now, and may differ from name_ if that one is taken; the
    // notice therefore uses the path that came back.
    const auto placed = core::MoveIntoPlace(partial_, folder_, name_);
    if (const auto* error = std::get_if<core::FileError>(&placed)) {
        RemovePartial();
        const std::string reason = core::IsDiskFull(error->Error()) ? forms::messages::DownloadDiskFull()
                                                                    : g_strerror(error->Error());
        return ended_(this, forms::messages::DownloadFailed(ShownName(), reason));
    }
    const std::string& path = std::get<std::string>(placed);
    const core::GCharPtr base(g_path_get_basename(path.c_str()));
    ended_(this, forms::messages::DownloadSaved(core::ShortNameForNotice(base.get()), folder_));
}

// The name the server's header suggests, read by the program: the engine's
// own suggestion takes an extended name only in UTF-8 or Latin-1, and one in
// Shift_JIS became the address's last part. (A raw Shift_JIS name is lost
// before either reading: the network library makes a header valid UTF-8
// with replacement marks.)
std::optional<std::string> DownloadTransfer::SentName() const
{
    // There may be no response yet, or one without HTTP headers; both give no name, and the caller
    // falls back on the engine's suggestion.
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* disposition =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!disposition) return std::nullopt;
    return core::DispositionFileName(core::HeaderBytes(disposition));
}

// The size the server announced, 0 when it did not.
unsigned long long DownloadTransfer::ExpectedBytes() const
{
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    return response ? webkit_uri_response_get_content_length(response) : 0;
}

std::string DownloadTransfer::ShownName() const
{
    // The name is still empty when a download fails before its destination was decided.
    return core::ShortNameForNotice(name_.empty() ? "download" : name_);
}

std::string DownloadTransfer::ProgressText() const
{
    return forms::messages::DownloadRunning(
        ShownName(), webkit_download_get_received_data_length(download_.get()), ExpectedBytes());
}

// Whether the download folder's disk has less than its reserve free, and
// `more` bytes besides.
bool DownloadTransfer::CutsIntoReserve(unsigned long long more) const
{
    const auto space = core::DiskSpaceOf(folder_);
    // A disk that cannot be measured does not stop the download.
    if (!space) return false;
    const unsigned long long reserve = place_.reserve.value_or(core::DownloadReserve(space->total));
    // The first test also keeps the unsigned subtraction from wrapping. With 500 free and a
    // reserve of 200, 300 more bytes still fit, while 301 cut into it; with 40 free the first test
    // already answers yes.
    return space->free < reserve || space->free - reserve < more;
}

// Only a file this download created is removed, never one that was there
// before.
void DownloadTransfer::RemovePartial()
{
    if (created_ && !partial_.empty()) g_unlink(partial_.c_str());
    // Makes a second call do nothing, as when the destructor runs after Failed.
    created_ = false;
}

}  // namespace browser
