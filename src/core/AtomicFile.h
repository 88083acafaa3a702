#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Writes `data` to `path` through a temporary file in the same folder that is
// flushed to disk and renamed over the old file, and then flushes the folder,
// so a crash, a power loss or a full disk leaves either the old file or the
// new one. A `path` that is a symbolic link stays one: the write replaces the
// end of the link chain, with the temporary file in that file's folder. An
// existing file keeps its mode; a new one gets 0666 less the umask. Only a
// regular file is replaced. Throws FileError on failure and leaves the old
// file untouched.
void WriteFileAtomically(const std::string& path, std::string_view data);

// True when `name` (a bare file name) is what WriteFileAtomically calls its
// temporary file for the file named `target` (a bare file name too):
// ".urls.txt.Ab3xZ9.tmp" for "urls.txt".
bool IsTemporaryNameOf(std::string_view name, std::string_view target);

// The largest file ReadWholeFile reads: far more than the program's own
// files ever hold, and small enough to read at once.
inline constexpr std::int64_t kLargestReadableFile = 64 * 1024 * 1024;

// The whole file as bytes; nullopt when there is no such file. Throws
// FileError when the file exists but cannot be read, and when it is no
// regular file (a folder, a pipe, a device) or is larger than
// kLargestReadableFile; it never waits for a writer.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace core
