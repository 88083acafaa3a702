#include "browser/StreamPlayback.h"

#include <glib.h>

#include <initializer_list>

namespace browser {

void EnableStreamPlayback()
{
    // The engine reads them in each web process (and only "1" turns them
    // on); they touch nothing but its media player.
    for (const char* name : {"WEBKIT_GST_ENABLE_HLS_SUPPORT", "WEBKIT_GST_ENABLE_DASH_SUPPORT"})
        g_setenv(name, "1", FALSE);
}

}  // namespace browser
