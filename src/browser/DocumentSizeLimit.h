#pragma once

#include "browser/PageWatcher.h"
#include "core/GLibPtr.h"
#include "forms/OneShot.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace browser {

// Ends the load of a page whose document never ends (a server that sends
// HTML for ever), once more of it has come than any real page holds: the
// engine's processes keep all of it, and grew by gigabytes in minutes. The
// pane then shows its own page, saying why.
class DocumentSizeLimit : public PageWatcher {
public:
    using ShowError = std::function<void(const std::string& address, const std::string& reason)>;

    DocumentSizeLimit(WebKitWebView* view, ShowError showError);
    DocumentSizeLimit(const DocumentSizeLimit&) = delete;
    DocumentSizeLimit& operator=(const DocumentSizeLimit&) = delete;
    ~DocumentSizeLimit();

    // The most of a page's own document taken in, in bytes.
    static constexpr std::uint64_t kMostBytes = std::uint64_t{8} << 20;
    // How soon a document that grew since the last look is looked at again.
    static constexpr std::chrono::milliseconds kAskAgainAfter{100};

private:
    void ProgressChanged() override;
    void Ask();
    // The engine's answer: it held `length` bytes of the document asked about.
    void Measured(std::uint64_t length);

    WebKitWebView* view_;
    ShowError showError_;
    // Cancelled at the end, so that a late answer is dropped unread.
    core::GLibPtr<GCancellable> question_{g_cancellable_new()};
    bool asking_ = false;
    const WebKitWebResource* asked_ = nullptr;  // only compared, never used: it may be gone
    forms::OneShot askAgain_;
    // The last answer: which document (only compared), and its length then.
    const WebKitWebResource* measured_ = nullptr;
    std::uint64_t measuredLength_ = 0;
};

}  // namespace browser
