#pragma once

#include "forms/Application.h"
#include "forms/OneShot.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// Takes in what other programs ask of the running program's actions
// (org.gtk.Actions.Activate on the application's object), as fast as they
// ask, and carries it out as fast as the window can, merged while it comes
// faster than that. The bus's own thread reads every call: here it merges
// the call into what waits, so that a flood queues nothing in the main loop
// (which used to hold one pending call each, and fell seconds behind). A
// call is answered once what it asked for is done, as the application's
// own actions answer; under a flood all but the newest few are answered at
// once, and while the viewer comes first (below) all are. What waits:
//
// - a request with a number (a tune) replaces everything waiting before it;
// - a request without one (an arrow) is counted, each action apart, after
//   the newest numbered one; its action is given the count.
//
// The main loop carries out what waits at its next idle turn: after every
// input, drawing and page event due. A press of the viewer's on any of the
// program's windows comes first: what waited before it is dropped, and what
// comes after waits until kViewerFirst has passed since the viewer's last
// press, so that the viewer's channel loads and stays. What waits while a
// modal window waits for an answer is dropped, as a click would be. A call
// that is not a valid request of an action is left to the application, which
// refuses it.
class RemoteInbox {
public:
    RemoteInbox(GDBusConnection* connection, const std::string& objectPath, std::vector<TAction> actions,
                std::function<bool()> takesInput);
    ~RemoteInbox();
    RemoteInbox(const RemoteInbox&) = delete;
    RemoteInbox& operator=(const RemoteInbox&) = delete;

    static constexpr std::chrono::milliseconds kViewerFirst{2000};

    // What the bus's thread shares with the main loop.
    struct Shared;

private:
    // The bus's thread: every message the connection reads.
    static GDBusMessage* Filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                gpointer shared);
    // Every event of the window system, before the toolkit handles it.
    static void OnEvent(GdkEvent* event, gpointer inbox);
    void ViewerPressed();
    // At an idle turn of the main loop, once something waits.
    static gboolean Idle(gpointer shared);
    void CarryOut();

    GDBusConnection* connection_;
    std::vector<TAction> actions_;
    std::function<bool()> takesInput_;
    std::shared_ptr<Shared> shared_;
    guint filter_ = 0;
    std::optional<std::chrono::steady_clock::time_point> viewerPressed_;
    OneShot viewerFirst_;
};

}  // namespace forms
