#pragma once

#include "core/GLibPtr.h"
#include "forms/OneShot.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace browser {

// Whether the engine's network process answers. It carries every page's
// connections: stopped or hung, it holds every load while the web process
// goes on answering (a load never starts, or its response never comes),
// and no view learns of it. A slow server looks the same from the view, so
// the process is asked a question of its own that no server takes part in
// (the cookie policy, which it keeps in memory): it answers within
// milliseconds while it runs at all.
class NetworkProcessCheck {
public:
    explicit NetworkProcessCheck(WebKitWebView* view) : view_(view) {}
    ~NetworkProcessCheck();
    NetworkProcessCheck(const NetworkProcessCheck&) = delete;
    NetworkProcessCheck& operator=(const NetworkProcessCheck&) = delete;

    // Asks now; `silent` runs if no answer has come within kAnswerWithin.
    // Asking again replaces the question.
    void Ask(std::function<void()> silent);
    void Cancel();

    // As long as a web process may take (HungPageGuard::kAnswerWithin).
    static constexpr std::chrono::milliseconds kAnswerWithin{300};

private:
    WebKitWebView* view_;
    core::GLibPtr<GCancellable> question_;
    forms::OneShot deadline_;
};

// Ends the engine's network process (every one this program started: one
// for all its views) at once; the engine starts a new one for the next load.
void EndNetworkProcess();

}  // namespace browser
