#include "forms/WindowSystem.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace forms {

void PreferX11()
{
    // The toolkit tries the allowed backends in this order; without a
    // reachable X display the X11 one fails silently and Wayland is next.
    // Once a process: the toolkit keeps a copy of the list and drops the
    // one before without freeing it.
    static bool chosen = false;
    if (chosen || g_getenv("GDK_BACKEND")) return;
    chosen = true;
    gdk_set_allowed_backends("x11,wayland");
}

bool ProgramPlacesWindows()
{
    GdkDisplay* display = gdk_display_get_default();
    return !display || GDK_IS_X11_DISPLAY(display);
}

}  // namespace forms
