#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace core {

// A result of 64-bit arithmetic brought back into int, the nearest int where
// it lies outside. Pixel sums and differences of values a file can set to
// anything (the placement file's four numbers) are done this way, so that
// none overflows.
constexpr int Saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace core
