#pragma once

#include <gtk/gtk.h>

// Sends a pointer move, a press and a release of the first button to the
// widget at (x, y), as the window system delivers a person's click.
void ClickAt(GtkWidget* widget, double x, double y);
