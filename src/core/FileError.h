#pragma once

#include <stdexcept>
#include <string>

namespace core {

// A file could not be read or written; the message names the file and the
// system's reason, ready to show to the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace core
