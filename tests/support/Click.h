#pragma once

#include <gtk/gtk.h>

// A person's mouse on a widget, at (x, y) in its own coordinates, delivered
// the way the window system delivers it: the first button pressed, released,
// or both (a click, after a move to the spot). ClickAt returns as soon as
// the button is released, so that a wait for what the click does counts from
// the click.
void PressAt(GtkWidget* widget, double x, double y);
void ReleaseAt(GtkWidget* widget, double x, double y);
void ClickAt(GtkWidget* widget, double x, double y);
