#pragma once

#include <string>

struct _XDisplay;

// Keys as a person presses them, through the X server's test extension on
// `display`: they go where the window system has put the keyboard focus.

// Presses a key, or a chord of keys joined by "+" ("Tab", "alt+F4",
// "ctrl+shift+Tab"), and lets go of them in the reverse order. A part is an
// X key name; "alt", "ctrl", "shift" and "super" name the left-hand keys.
void FakeKeys(_XDisplay* display, const std::string& chord);

// Types plain ASCII letters, digits and the characters the unshifted keys
// give ("." "/" ":" need a shift on some layouts and are typed with it).
void FakeTyping(_XDisplay* display, const std::string& text);
