#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace core {

// Reads a decimal integer the way scanf's "%d" does: white space skipped,
// an optional sign, then digits. Advances `pos` past what was read.
// Gives nullopt (pos unchanged) when no digits follow or the value does not
// fit in 32 bits.
std::optional<int> ScanDecimal(std::string_view text, std::size_t& pos);

}  // namespace core
