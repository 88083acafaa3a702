#pragma once

#include <gio/gio.h>
#include <glib.h>

#include <memory>

namespace core {

// How GLib frees a thing of type T it handed over; one for each type the
// program owns through GLibPtr.
template <typename T>
struct GLibFree;

template <>
struct GLibFree<gchar> {
    void operator()(gchar* memory) const { g_free(memory); }
};

template <>
struct GLibFree<GError> {
    void operator()(GError* error) const { g_error_free(error); }
};

template <>
struct GLibFree<GOptionContext> {
    void operator()(GOptionContext* context) const { g_option_context_free(context); }
};

// Drops one reference: what was started with it goes on unless it was
// cancelled first (g_cancellable_cancel).
template <>
struct GLibFree<GCancellable> {
    void operator()(GCancellable* cancellable) const { g_object_unref(cancellable); }
};

// A thing GLib allocated that the caller must free, freed the way its type
// is freed.
template <typename T>
using GLibPtr = std::unique_ptr<T, GLibFree<T>>;

// A string that GLib allocated and the caller must g_free.
using GCharPtr = GLibPtr<gchar>;

}  // namespace core
