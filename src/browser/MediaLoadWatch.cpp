/*
 * Tells the owner of a view, through a callback, when nothing but audio or video is still coming
 * in for the committed page. ResourceLoadStarted keeps a Resource for a load under way, whose
 * signal handlers note the kind of the response and drop the entry when the load ends. The commit,
 * a response and an end each lead to Check, which compares what is left in loading_ with the flags
 * of the current load.
 */
#include "browser/MediaLoadWatch.h"

#include "forms/GObjectPtr.h"
#include "forms/Signal.h"

#include <array>

#include <utility>

namespace browser {
namespace {

bool IsMedia(WebKitURIResponse* response)
{
    const gchar* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return type && (g_str_has_prefix(type, "audio/") || g_str_has_prefix(type, "video/") ||
                    g_ascii_strcasecmp(type, "application/ogg") == 0);
}

}  // namespace

// One of the page's loads, from its start to its end.
struct MediaLoadWatch::Resource {
    // The watch owns this object through loading_, so the reference stays valid for the object's
    // whole life.
    MediaLoadWatch& watch;
    // The reference held here keeps the address, which is also the map's key, from being reused
    // while the entry exists.
    forms::GObjectPtr<WebKitWebResource> resource;
    // False until a response says otherwise, so a load not yet answered holds the message back.
    bool media = false;

    std::array<forms::Connection, 3> connections;  // last, so that they end first

    Resource(MediaLoadWatch& owner, WebKitWebResource* loading)
        : watch(owner),
          resource(WEBKIT_WEB_RESOURCE(g_object_ref(loading))),
          connections{forms::ConnectSignal<&Resource::Responded>(loading, "notify::response", this),
                      forms::ConnectSignal<&Resource::Finished>(loading, "finished", this),
                      forms::ConnectSignal<&Resource::Failed>(loading, "failed", this)}
    {
    }
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    void Responded(GParamSpec*)
    {
        media = IsMedia(webkit_web_resource_get_response(resource.get()));
        watch.Check();
    }
    // Ended destroys this very object by erasing its entry, so nothing of it may be touched after
    // the call.
    void Finished() { watch.Ended(resource.get()); }
    void Failed(GError*) { watch.Ended(resource.get()); }
};

MediaLoadWatch::MediaLoadWatch(WebKitWebView* view, std::function<void()> loadedButMedia)
    : view_(view), loadedButMedia_(std::move(loadedButMedia))
{
}

MediaLoadWatch::~MediaLoadWatch() = default;

void MediaLoadWatch::LoadChanged(WebKitLoadEvent event)
{
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // What the page on show still loads is no part of the new one.
        loading_.clear();
        committed_ = false;
        told_ = false;
        break;
    case WEBKIT_LOAD_COMMITTED:
        committed_ = true;
        // Responses that came before the commit were turned away by Check, so they are weighed
        // again now.
        Check();
        break;
    case WEBKIT_LOAD_FINISHED:
        told_ = true;  // ended by itself: the pane reports that end
        break;
    default:
        break;
    }
}

void MediaLoadWatch::ResourceLoadStarted(WebKitWebResource* resource, WebKitURIRequest*)
{
    loading_.emplace(resource, std::make_unique<Resource>(*this, resource));
}

void MediaLoadWatch::Ended(WebKitWebResource* resource)
{
    loading_.erase(resource);
    Check();
}

void MediaLoadWatch::Check()
{
    if (!committed_ || told_ || !webkit_web_view_is_loading(view_)) return;
    bool media = false;
    for (const auto& [resource, load] : loading_) {
        // With a stream and an image left, the image stops the message here; once the image ends,
        // the stream alone lets it through.
        if (!load->media) return;
        media = true;
    }
    // An empty map means that no media is holding the load open.
    if (!media) return;
    // Set before the call, so that a Check reached from inside the callback does not tell again.
    told_ = true;
    loadedButMedia_();
}

}  // namespace browser
