#pragma once

#include "browser/PageWatcher.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>

namespace browser {

// The engine counts a page's audio and video among the page's loads: a page
// that plays an endless stream (an internet radio) would never finish
// loading, and a film's page only once the whole film is in. Watches the
// resources of the page being loaded and tells, once a load, when the page
// has come in with everything but the media that is still streaming.
class MediaLoadWatch : public PageWatcher {
public:
    MediaLoadWatch(WebKitWebView* view, std::function<void()> loadedButMedia);
    ~MediaLoadWatch();
    MediaLoadWatch(const MediaLoadWatch&) = delete;
    MediaLoadWatch& operator=(const MediaLoadWatch&) = delete;

private:
    struct Resource;
    void LoadChanged(WebKitLoadEvent event) override;
    void ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest* request) override;
    void Ended(WebKitWebResource* resource);
    void Check();

    WebKitWebView* view_;
    std::function<void()> loadedButMedia_;
    std::map<WebKitWebResource*, std::unique_ptr<Resource>> loading_;
    bool committed_ = false;  // the page of the load in progress is on show
    bool told_ = false;
};

}  // namespace browser
