#pragma once

#include "browser/DownloadGate.h"
#include "browser/DownloadProgress.h"
#include "browser/DownloadTransfer.h"
#include "browser/PageWatcher.h"
#include "browser/PaneNotice.h"
#include "forms/Connection.h"

#include <gtkmm/overlay.h>
#include <webkit2/webkit2.h>

#include "forms/OneShot.h"

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

namespace browser {

// Saves what one web view downloads into the download folder, never
// replacing a file that is there: the partial file has a temporary name of
// its own and takes its final name ("name", "name (1)", ...) only when
// complete. Nothing downloaded is ever run or opened. Each outcome is
// reported as one sentence for the user.
//
// Only what the viewer asked for is saved (DownloadGate), at most
// kMostAtOnce at a time, and never into the disk's last reserve
// (core::DownloadReserve): a download that would cut into it stops and its
// partial file goes. Each running download shows its progress and a stop
// button over the pane. Its sentence shows in the pane's notice, which
// belongs to the page on show: it goes when the next page comes.
class DownloadSaver : public PageWatcher {
public:
    static constexpr int kMostAtOnce = 3;

    // Saves into `place`'s folder, keeping its reserve (EngineSettings).
    using ShowPage = std::function<void(const std::string& address, const std::string& reason)>;
    DownloadSaver(WebKitWebView* view, DownloadPlace place, Gtk::Overlay& overlay, PaneNotice& notice,
                  ShowPage showPage);
    ~DownloadSaver();
    DownloadSaver(const DownloadSaver&) = delete;
    DownloadSaver& operator=(const DownloadSaver&) = delete;

    // Whether the response should be saved rather than shown: sent as an
    // attachment, or a main page of a type the engine cannot show.
    static bool ShouldSave(WebKitResponsePolicyDecision* decision);

    // The viewer asked for the next navigation ("Go", a history step): a
    // file it leads to is theirs. A channel's (`tuning`) is not: what it
    // leads to that would be saved is shown as the program's page naming
    // the address and why, in place of the page before (`showPage`).
    void ViewerNavigates(bool tuning) { gate_.ViewerNavigates(tuning); }
    // A page's request for a new window is loaded in this pane.
    void PageOpens(bool gesture) { gate_.PageOpens(gesture); }

    // The progress lines of the running downloads.
    DownloadProgress& Progress() { return progress_; }

    // What tells the viewer's downloads from a page's: it watches the
    // page's navigations, so it is told of them before the saver decides.
    PageWatcher& Gate() { return gate_; }

private:
    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override;
    void LoadChanged(WebKitLoadEvent event) override;
    // The failure of a channel's load whose file was not saved.
    bool LoadFailed(WebKitLoadEvent event, const gchar* uri, GError* error) override;
    void Refuse(const std::string& sentence);
    void Started(WebKitDownload* download);
    void Ended(DownloadTransfer* transfer, const std::string& sentence);
    int Running() const;

    WebKitWebView* view_;
    WebKitWebContext* context_;
    PaneNotice& notice_;
    ShowPage showPage_;
    std::string unsaved_, unsavedReason_;  // a channel's file, refused, until its load fails
    const DownloadPlace place_;
    DownloadGate gate_;
    DownloadProgress progress_;
    int approved_ = 0;  // responses turned into downloads that have not started yet
    std::chrono::steady_clock::time_point approvedAt_{};
    std::list<std::unique_ptr<DownloadTransfer>> transfers_;
    std::list<std::unique_ptr<DownloadTransfer>> ended_;  // freed at the next main-loop turn
    forms::OneShot sweep_;
    forms::Connection started_;  // the context's download-started; last, so that it ends first
};

}  // namespace browser
