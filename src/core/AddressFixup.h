#pragma once

#include <string>
#include <string_view>

namespace core {

// Turns what a person types into an address the web engine can load, as
// browsers do: surrounding blanks go; an address with a scheme stays; an
// absolute or home-relative path becomes a file:// URI; localhost and IP
// literals get http://; any other host gets https://. All blanks give "".
std::string FixUpAddress(std::string_view utf8);

}  // namespace core
