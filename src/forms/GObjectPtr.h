#pragma once

#include <glib-object.h>

#include <memory>

namespace forms {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject (a C object that gtkmm does not wrap, such
// as the web engine's), dropped with g_object_unref.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace forms
