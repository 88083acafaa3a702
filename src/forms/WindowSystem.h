#pragma once

namespace forms {

// Lets the toolkit open an X display where one answers (plain X11, or a
// Wayland session with XWayland) and the Wayland one only where none does:
// X11 lets a program put its window where the placement file says and read
// back where it is, Wayland lets it do neither. A backend the user has
// chosen (GDK_BACKEND) is taken as given. Call before the display opens.
void PreferX11();

// Whether the window system of the open display lets the program set and
// read its windows' positions (X11 does; Wayland does not). A window system
// that does not also draws no frame the program is told of: a window's size
// there is its own, never a frame's.
bool ProgramPlacesWindows();

}  // namespace forms
