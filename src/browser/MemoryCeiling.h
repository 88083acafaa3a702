#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

namespace browser {

// How much memory a web process may use before the engine ends it: a
// quarter of the machine's memory, at least 512 MiB and at most 3 GiB. A
// page past it is ended and the pane says the page used too much memory.
// The engine tries to give memory back from half of the limit on, and
// harder from three quarters.
std::uint64_t WebProcessMemoryLimitMiB();

// Sets the limit for web processes of panes made from now on (0: the rule
// above again). Takes effect only before the first pane makes its engine,
// which all panes share; for tests.
void SetWebProcessMemoryLimitMiB(std::uint64_t megabytes);

// The settings for the shared web context; the caller frees them.
WebKitMemoryPressureSettings* NewMemoryPressureSettings();

}  // namespace browser
