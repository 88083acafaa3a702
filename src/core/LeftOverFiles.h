#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Files a process that was killed can leave behind: the temporary files of
// the two files' writer and partial downloads. They are removed at the next
// run, but only a regular file whose name is exactly one of the program's own
// temporary names and that was last changed before this run started: a file
// another copy of the program writes right now is left alone, and so is
// everything else.
namespace core {

// When this run started, in microseconds since the epoch (g_get_real_time).
std::int64_t RunStartTime();

// Removes from `folder` the regular files whose name `isLeftOver` accepts and
// that were last changed before `before`. Gives how many it removed; a folder
// that cannot be read has none.
int RemoveLeftOvers(const std::string& folder, const std::function<bool(std::string_view)>& isLeftOver,
                    std::int64_t before);

// The writer's temporary files of the channel file, its backup and the
// placement file in `folder` (the working folder).
int RemoveLeftOverTemporaries(const std::string& folder, std::int64_t before = RunStartTime());

// Partial downloads in the download folder `folder`; only the first call for
// a folder in a run looks, so a download pays for it once.
int RemoveLeftOverPartialDownloadsOnce(const std::string& folder, std::int64_t before = RunStartTime());

}  // namespace core
