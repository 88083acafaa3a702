#pragma once

#include <string>
#include <string_view>

namespace core {

// The text without CR and LF: what a one-line text (a channel entry, an
// address) cannot hold. The line's other characters stay as they are.
std::string WithoutLineBreaks(std::string_view text);

// The text without CR, LF and tab: what the URL standard drops from an
// address before it parses it, so the address reads as the engine loads it.
std::string WithoutTabsAndLineBreaks(std::string_view text);

}  // namespace core
