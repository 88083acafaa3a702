#pragma once

#include <glib.h>

#include <initializer_list>

namespace browser {

// Lets the engine's own player play HLS and DASH streams, which WebKitGTK
// leaves off unless asked (since 2.38.4): its documented switches,
// WEBKIT_GST_ENABLE_HLS_SUPPORT and WEBKIT_GST_ENABLE_DASH_SUPPORT, set in
// this process's environment, which each web process inherits when it
// starts. The program calls it first thing, while it has one thread (the
// environment is no place to write once others may read it); the engine's
// context calls it again for a pane made without the program (a test's),
// where a value already there makes it do nothing. A value the user set
// stands. The engine reads them in each web process (and only "1" turns
// them on); they touch nothing but its media player.
inline void EnableStreamPlayback()
{
    for (const char* name : {"WEBKIT_GST_ENABLE_HLS_SUPPORT", "WEBKIT_GST_ENABLE_DASH_SUPPORT"})
        if (!g_getenv(name)) g_setenv(name, "1", FALSE);
}

}  // namespace browser
