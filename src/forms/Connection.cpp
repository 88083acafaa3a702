/*
 * Keeps two kinds of signal connection behind one type: a GObject handler ID with a weak reference
 * to its emitter, or a sigc++ slot. The kind not in use stays empty and ignores what is done to
 * it, so the methods act on both without asking which one is held. For the GObject kind they go
 * through Emitter, which returns a strong reference that the caller must drop.
 */
#include "forms/Connection.h"

#include <utility>

namespace forms {
namespace {

// The emitter, with a reference, if it lives and still has the handler.
gpointer Emitter(GWeakRef& instance, gulong handler)
{
    if (handler == 0) return nullptr;
    gpointer object = g_weak_ref_get(&instance);
    // The handler may have been disconnected elsewhere, and GLib warns when it is given an ID it
    // no longer knows.
    if (object && !g_signal_handler_is_connected(object, handler)) {
        g_object_unref(object);
        return nullptr;
    }
    return object;
}

}  // namespace

Connection::Connection() noexcept { g_weak_ref_init(&instance_, nullptr); }

Connection::Connection(gpointer instance, gulong handler) noexcept : handler_(handler)
{
    g_weak_ref_init(&instance_, handler ? instance : nullptr);
}

Connection::Connection(sigc::connection connection) noexcept : slot_(std::move(connection))
{
    g_weak_ref_init(&instance_, nullptr);
}

Connection::~Connection()
{
    Disconnect();
    g_weak_ref_clear(&instance_);
}

Connection::Connection(Connection&& other) noexcept
{
    // Take calls g_weak_ref_set, which needs an initialized reference.
    g_weak_ref_init(&instance_, nullptr);
    Take(other);
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        // Without this the old handler would stay connected with no owner.
        Disconnect();
        Take(other);
    }
    return *this;
}

void Connection::Take(Connection& other) noexcept
{
    // GLib tracks a GWeakRef by its address, so it is set anew here, never copied as bytes.
    gpointer object = g_weak_ref_get(&other.instance_);
    g_weak_ref_set(&instance_, object);
    if (object) g_object_unref(object);
    g_weak_ref_set(&other.instance_, nullptr);
    handler_ = std::exchange(other.handler_, 0);
    slot_ = std::exchange(other.slot_, sigc::connection());
}

void Connection::Disconnect() noexcept
{
    // The reference keeps the emitter alive while the handler's closure is destroyed.
    if (gpointer object = Emitter(instance_, handler_)) {
        g_signal_handler_disconnect(object, handler_);
        g_object_unref(object);
    }
    g_weak_ref_set(&instance_, nullptr);
    handler_ = 0;
    slot_.disconnect();
}

bool Connection::Connected() const noexcept
{
    auto& instance = const_cast<GWeakRef&>(instance_);
    if (gpointer object = Emitter(instance, handler_)) {
        g_object_unref(object);
        return true;
    }
    return slot_.connected();
}

void Connection::Block() noexcept
{
    if (gpointer object = Emitter(instance_, handler_)) {
        g_signal_handler_block(object, handler_);
        g_object_unref(object);
    }
    slot_.block();
}

void Connection::Unblock() noexcept
{
    if (gpointer object = Emitter(instance_, handler_)) {
        g_signal_handler_unblock(object, handler_);
        g_object_unref(object);
    }
    slot_.unblock();
}

}  // namespace forms
