#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Writes `data` to `path` through a temporary file in the same folder that is
// flushed to disk and renamed over the old file, so a crash or a full disk
// leaves either the old file or the new one. A `path` that is a symbolic link
// stays one: the write replaces the end of the link chain, with the temporary
// file in that file's folder. An existing file keeps its mode; a new one gets
// 0666 less the umask. Throws FileError on failure and leaves the old file
// untouched.
void WriteFileAtomically(const std::string& path, std::string_view data);

// The whole file as bytes; nullopt when there is no such file. Throws
// FileError when the file exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace core
