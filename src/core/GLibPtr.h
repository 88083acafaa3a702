#pragma once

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

// A thing GLib allocated that the caller must free, freed the way its type
// is freed.
template <typename T>
using GLibPtr = std::unique_ptr<T, GLibFree<T>>;

// A string that GLib allocated and the caller must g_free.
using GCharPtr = GLibPtr<gchar>;

}  // namespace core
