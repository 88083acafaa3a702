#pragma once

#include "forms/Messages.h"

#include <exception>
#include <string>

namespace forms {

// The class library's error family. Messages are UTF-8, ready to show.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A text that should be a number is not one.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A list was read or written at an index it does not have.
class EListError : public Exception {
public:
    explicit EListError(int index) : Exception(messages::ListIndexOutOfBounds(index)) {}
};

// The browser component reported an error (EOleException) or failed in some
// other way (EOleSysError).
class EOleError : public Exception {
public:
    using Exception::Exception;
};
class EOleException : public EOleError {
public:
    using EOleError::EOleError;
};
class EOleSysError : public EOleError {
public:
    using EOleError::EOleError;
};

}  // namespace forms
