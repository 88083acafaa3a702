#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <string>
#include <vector>

namespace browser {

// Tells the downloads the viewer asked for from those a page starts by
// itself. A file is the viewer's when it comes to the top-level page in
// answer to their own action: a navigation they asked for ("Go", a history
// step; a channel is tuned, never asked to save anything),
// a click or key in the page (the engine's user gesture), or the context
// menu's items for a link, image or medium. Hidden frames, timers and
// scripts on their own never save anything.
class DownloadGate : public PageWatcher {
public:
    // How long the viewer's gesture, or the approval of a download it led
    // to, stands: long enough for a slow server to answer the click, short
    // enough that an old click is not a licence for later.
    static constexpr std::chrono::seconds kGestureCounts{30};

    explicit DownloadGate(WebKitWebView* view);
    DownloadGate(const DownloadGate&) = delete;
    DownloadGate& operator=(const DownloadGate&) = delete;

    // The viewer asked for the next navigation; `tuning` when it is a
    // channel's, which leads to no file the viewer asked for.
    void ViewerNavigates(bool tuning);
    // Whether the response ends a channel's navigation.
    bool Tuned(WebKitResponsePolicyDecision* decision) const;
    // A page's request for a new window is loaded in this pane; with the
    // viewer's gesture it counts as theirs.
    void PageOpens(bool gesture);

    // Whether the response, to be saved rather than shown, is the viewer's.
    // A yes is used up.
    bool AskedFor(WebKitResponsePolicyDecision* decision);
    // Whether a download that started without a response to decide on (a
    // link with a download attribute, the context menu) is the viewer's.
    bool AskedFor(WebKitDownload* download);
    // Whether a refusal is to be told: once a page.
    bool TellRefusal();

private:
    bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) override;
    void LoadChanged(WebKitLoadEvent event) override;
    void UriChanged() override;
    // A page is on show: what was asked for before is done with.
    void PageShown();
    bool ContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit) override;
    bool Armed() const;

    WebKitWebView* view_;
    // The viewer's navigation, until its page is on show.
    bool viewer_ = false;
    bool tuning_ = false;  // ... and it is a channel's
    // A gesture in the page counts for a while, or until the next page.
    std::chrono::steady_clock::time_point gestureUntil_{};
    bool told_ = false;
    std::vector<std::string> offered_;  // by the context menu now on show
};

}  // namespace browser
