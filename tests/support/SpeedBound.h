#pragma once

#include <chrono>

// A bound on how soon something happens, as the plain build is held to it.
// The sanitizer build runs the program and the engine's glue many times
// slower (a 100,000-row list takes seconds to fill there), so there the
// bound is widened; what happens, and in what order, is checked the same.
template <typename Duration>
constexpr Duration SpeedBound(Duration bound)
{
#ifdef KORVANE_SANITIZED
    return bound * 30;
#else
    return bound;
#endif
}
