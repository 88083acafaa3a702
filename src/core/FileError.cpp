/*
 * Builds the exception's message from the same values it stores.
 */
#include "core/FileError.h"

#include <glib.h>

namespace core {

// The base class is initialised first, so the message reads `path` before it is moved into path_.
FileError::FileError(std::string path, FileOperation operation, int error)
    : std::runtime_error("\"" + path + "\" " + (operation == FileOperation::Read ? "read" : "write") + ": " +
                         (error == kNotARegularFile ? "not a regular file" : g_strerror(error))),
      path_(std::move(path)),
      operation_(operation),
      error_(error)
{
}

}  // namespace core
