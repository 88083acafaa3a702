#pragma once

#include <stdexcept>
#include <string>

namespace core {

enum class FileOperation { Read, Write };

// A file could not be read or written: which file, which operation, and the
// system's error number. what() is a plain technical line for logs and
// tests; the sentence the user reads is formed in forms/Messages.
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
