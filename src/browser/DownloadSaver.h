#pragma once

#include "forms/GObjectPtr.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace browser {

// Saves what one web view downloads into the download folder, never
// replacing a file that is there: the partial file has a temporary name of
// its own and takes its final name ("name", "name (1)", ...) only when
// complete. Nothing downloaded is ever run or opened. Each outcome is
// reported as one sentence for the user.
class DownloadSaver {
public:
    using Report = std::function<void(const std::string& sentence)>;

    DownloadSaver(WebKitWebView* view, Report report);
    ~DownloadSaver();
    DownloadSaver(const DownloadSaver&) = delete;
    DownloadSaver& operator=(const DownloadSaver&) = delete;

    // Downloads go to `folder` from now on; empty means the user's download
    // folder. For tests, which must not write into a real home.
    static void SetFolder(const std::string& folder);

    // Whether the response should be saved rather than shown: sent as an
    // attachment, or a main page of a type the engine cannot show.
    static bool ShouldSave(WebKitResponsePolicyDecision* decision);

private:
    class Transfer;

    void Started(WebKitDownload* download);
    void Ended(Transfer* transfer, const std::string& sentence);

    WebKitWebView* view_;
    WebKitWebContext* context_;
    Report report_;
    std::list<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace browser
