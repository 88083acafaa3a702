#pragma once

#include "browser/EngineSettings.h"
#include "forms/GObjectPtr.h"
#include "forms/OneShot.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace browser {

class SiteDataWatch;

// The web engine's side that all panes made with one settings value share:
// the web context, with its website data under the settings' folders, the
// content sandboxed and each process's memory bounded. A pane takes its
// download place and memory limit from here too.
//
// The web context is made when the first pane starts its engine, not
// before: the window appears without waiting for it. Two contexts in one
// process must not share their folders.
class EngineContext {
public:
    explicit EngineContext(EngineSettings settings);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    const EngineSettings& Settings() const { return settings_; }

    // The web context, made (and its folders checked and made with it) at
    // the first call; what was mended there is told in the error box once.
    WebKitWebContext* WebContextMadeNow();

    // The folder where the engine keeps the content filters it compiled.
    std::string ContentFilterStore() const;

private:
    EngineSettings settings_;
    forms::GObjectPtr<WebKitWebContext> context_;
    std::unique_ptr<SiteDataWatch> siteData_;
    forms::OneShot notice_;
};

}  // namespace browser
