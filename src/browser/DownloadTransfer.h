#pragma once

#include "browser/DownloadProgress.h"
#include "browser/EngineSettings.h"
#include "forms/Connection.h"
#include "forms/GObjectPtr.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace browser {

// One download from its start to its end: it takes its partial file's name
// in the folder, shows its progress line, keeps the disk's reserve, and at
// the end moves the file to its final name, or takes the partial file away.
// `ended` is told once, with the sentence for the viewer, from inside one of
// the download's own signals.
class DownloadTransfer {
public:
    using Ended = std::function<void(DownloadTransfer*, const std::string& sentence)>;

    DownloadTransfer(WebKitDownload* download, bool refused, const DownloadPlace& place,
                     DownloadProgress& progress, Ended ended);
    // A transfer that has not ended stops, and only its own partial file
    // goes with it.
    ~DownloadTransfer();
    DownloadTransfer(const DownloadTransfer&) = delete;
    DownloadTransfer& operator=(const DownloadTransfer&) = delete;

    bool Refused() const { return refused_; }

    // Stops the download; it ends as failed, for `reason` (none: silently).
    void Stop(const std::string& reason);

private:
    gboolean DecideDestination(gchar* suggested);
    void CreatedDestination(gchar* destination);
    void ReceivedData(guint64 length);
    void Failed(GError* error);
    void Finished();

    std::optional<std::string> SentName() const;
    unsigned long long ExpectedBytes() const;
    std::string ShownName() const;
    std::string ProgressText() const;
    bool CutsIntoReserve(unsigned long long more) const;
    void RemovePartial();

    forms::GObjectPtr<WebKitDownload> download_;
    bool refused_;
    const DownloadPlace& place_;
    DownloadProgress& progress_;
    Ended ended_;
    std::string folder_;
    std::string name_;
    std::string partial_;
    std::optional<int> line_;
    gint64 shownAt_ = 0;
    bool created_ = false;
    bool failed_ = false;
    bool finished_ = false;
    bool stopping_ = false;
    std::string stopReason_;
    std::string failure_;
    std::vector<forms::Connection> connections_;  // the download's
};

}  // namespace browser
