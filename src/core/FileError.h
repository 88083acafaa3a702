#pragma once

#include <stdexcept>
#include <string>

namespace core {

enum class FileOperation { Read, Write };

// The reason, in place of a system error number, when the name is taken by
// something that is not a regular file (a pipe, a device, a socket).
inline constexpr int kNotARegularFile = -1;

// A file could not be read or written: which file, which operation, and the
// system's error number (or kNotARegularFile). what() is a plain technical
// line for logs and tests; the sentence the user reads is formed in
// forms/Messages.
class FileError : public std::runtime_error {
public:
    FileError(std::string path, FileOperation operation, int error);

    const std::string& Path() const { return path_; }
    FileOperation Operation() const { return operation_; }
    int Error() const { return error_; }

private:
    std::string path_;
    FileOperation operation_;
    int error_;
};

}  // namespace core
