/*
 * Downloads a small text resource into memory through libsoup's asynchronous calls. Fetch makes a
 * PlaylistRead, which travels as user data from Sent to Read and repeats Read until the body ends
 * or something fails; each way out passes through Finish, which reports and frees it.
 * PlaylistFetch only points at the read under way and never deletes it: emptying the read's `done`
 * cuts the tie, and the read then ends by itself.
 */
#include "browser/PlaylistFetch.h"

#include "core/GLibPtr.h"
#include "core/PageAddress.h"
#include "core/Playlist.h"
#include "forms/Dispatch.h"
#include "forms/Messages.h"

#include <libsoup/soup.h>

#include <utility>

namespace browser {

// One fetch, from the request to `done`; it frees itself at its end.
struct PlaylistRead {
    PlaylistFetch::Done done;  // emptied when cancelled
    core::GLibPtr<GCancellable> cancellable{g_cancellable_new()};
    SoupMessage* message = nullptr;
    GInputStream* body = nullptr;
    std::string bytes;

    ~PlaylistRead()
    {
        if (body) g_object_unref(body);
        if (message) g_object_unref(message);
    }

    void Finish(PlaylistFetch::Result result)
    {
        // The closure is a member of this object, so the delete has to follow the call; callers
        // return straight after Finish, since the read is gone.
        if (done) forms::Dispatch([&] { done(result); });
        delete this;
    }

    // Reads on, one piece at a time, past the largest list by one byte.
    void ReadMore()
    {
        g_input_stream_read_bytes_async(body, 16 * 1024, G_PRIORITY_DEFAULT, cancellable.get(), &Read, this);
    }

    static void Sent(GObject* session, GAsyncResult* result, gpointer data)
    {
        auto* read = static_cast<PlaylistRead*>(data);
        GError* error = nullptr;
        read->body = soup_session_send_finish(SOUP_SESSION(session), result, &error);
        if (!read->body) return read->Failed(error);
        const guint status = soup_message_get_status(read->message);
        if (!SOUP_STATUS_IS_SUCCESSFUL(status))
            return read->Finish({{}, forms::messages::PlaylistNotAnswered(static_cast<int>(status)), false});
        read->ReadMore();
    }

    static void Read(GObject* stream, GAsyncResult* result, gpointer data)
    {
        auto* read = static_cast<PlaylistRead*>(data);
        GError* error = nullptr;
        GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
        if (!piece) return read->Failed(error);
        gsize size = 0;
        const auto* start = static_cast<const char*>(g_bytes_get_data(piece, &size));
        read->bytes.append(start, size);
        g_bytes_unref(piece);
        // Checked before the end of the body: a list of exactly kLargestPlaylist bytes passes, one
        // byte more fails. An empty body is a success with no bytes.
        if (read->bytes.size() > core::kLargestPlaylist)
            return read->Finish({{}, forms::messages::PlaylistTooLarge(), true});
        if (size == 0) return read->Finish({std::move(read->bytes), {}, false});
        read->ReadMore();
    }

    void Failed(GError* error)
    {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (cancelled) done = nullptr;
        // The transfer itself broke, so 0 goes where Sent passes a status such as 404.
        Finish({{}, forms::messages::PlaylistNotAnswered(0), false});
    }
};

PlaylistFetch::PlaylistFetch(const std::string& userAgent)
    : session_(soup_session_new_with_options("user-agent", userAgent.c_str(), "timeout", 15, nullptr))
{
}

PlaylistFetch::~PlaylistFetch()
{
    Cancel();
    g_object_unref(session_);
}

void PlaylistFetch::Cancel()
{
    if (!running_) return;
    // The read lives on until its pending callback comes; with `done` emptied, that callback
    // cannot reach this object, even if its step had already succeeded.
    running_->done = nullptr;
    g_cancellable_cancel(running_->cancellable.get());
    running_ = nullptr;
}

void PlaylistFetch::Fetch(const std::string& address, Done done)
{
    Cancel();
    auto* read = new PlaylistRead;
    SoupMessage* message =
        core::IsWebAddress(address) && !core::HostBehindUserInfo(address) && !core::HasBlockedPort(address)
            ? soup_message_new(SOUP_METHOD_GET, address.c_str())
            : nullptr;
    // What is done last runs first: a fetch that never starts ends at once.
    read->done = [this, read, done = std::move(done)](const Result& result) {
        // Cleared before `done` runs, because `done` may call Fetch again, and Cancel would then
        // empty the very closure being executed.
        if (running_ == read) running_ = nullptr;
        done(result);
    };
    // Reached for a refused address and for one libsoup cannot parse; `done` then runs before
    // Fetch returns.
    if (!message) {
        read->Finish({{}, forms::messages::AddressCannotBeShown(), false});
        return;
    }
    read->message = message;
    running_ = read;
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, read->cancellable.get(),
                            &PlaylistRead::Sent, read);
}

}  // namespace browser
