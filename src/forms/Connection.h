#pragma once

#include <glib-object.h>
#include <sigc++/connection.h>

namespace forms {

// One handler's connection to a signal, owned: it disconnects when it goes,
// so the handler's object holds it as a member, declared after what the
// handler uses (members go in the reverse order). A connection that outlives
// its emitter does nothing: it holds the emitter weakly. Move-only.
//
// Made by ConnectSignal (a C signal of a GObject) or Connect (a gtkmm or
// glibmm signal), in "forms/Signal.h".
class [[nodiscard]] Connection {
public:
    Connection() noexcept;
    Connection(gpointer instance, gulong handler) noexcept;
    explicit Connection(sigc::connection connection) noexcept;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Disconnect() noexcept;
    bool Connected() const noexcept;
    // Holds the handler back until Unblock (for a change the handler must
    // not see); each Block wants one Unblock.
    void Block() noexcept;
    void Unblock() noexcept;

private:
    void Take(Connection& other) noexcept;

    GWeakRef instance_;  // the emitter of a C signal, while it lives
    gulong handler_ = 0;
    sigc::connection slot_;  // or a gtkmm signal's, which sigc++ tracks itself
};

}  // namespace forms
