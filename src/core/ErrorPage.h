#pragma once

#include <string>

namespace core {

// The program's own short page for a page it cannot show: a heading, the
// address and the reason. Every text is taken as plain text (escaped, never
// markup); invalid UTF-8 becomes U+FFFD.
std::string ErrorPageHtml(const std::string& heading, const std::string& address, const std::string& reason);

}  // namespace core
