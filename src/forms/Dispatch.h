#pragma once

#include <functional>

namespace forms {

// The one way in from the window system and the web engine: runs `handler`
// and shows any error it raises in the application's standard error box, so
// no exception ever crosses a GTK or GLib C frame.
void Dispatch(const std::function<void()>& handler) noexcept;

}  // namespace forms
