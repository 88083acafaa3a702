#pragma once

#include <glib.h>

#include <memory>

namespace core {

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

// A string that GLib allocated and the caller must g_free.
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace core
