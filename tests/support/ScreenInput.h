#pragma once

#include <gtk/gtk.h>

#include <string>

// A person's mouse and keyboard through the X server (XTest): unlike events
// handed to a widget, these meet the grabs and the focus that popups and
// the window system impose. (x, y) are in the widget's own coordinates.
void ScreenMove(GtkWidget* widget, int x, int y);
// A click of `button` (1 the first, 3 the one for the context menu).
void ScreenClick(GtkWidget* widget, int x, int y, unsigned button = 1);
// The first button goes down there, and comes up later wherever the
// pointer is then: a click held as long as a person holds it, or a drag.
void ScreenPress(GtkWidget* widget, int x, int y);
void ScreenRelease();
// Types plain ASCII text (see FakeTyping).
void ScreenType(const std::string& text);
// Presses and releases a key or a chord of keys ("Tab", "shift+Tab").
void ScreenKey(const std::string& name);
