#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/FileError.h"

// Where a downloaded file goes and under which name, so that no file the
// user already has is ever replaced.
namespace core {

// The download folder: the XDG one (`xdg`, may be null), or Downloads in
// `home` when none is set or it is the home folder itself (a download never
// lands loose in home).
std::string ChooseDownloadFolder(const char* xdg, const std::string& home);
// The user's download folder, created if needed.
std::string UserDownloadFolder();

// The name a server suggests, made safe to create in the download folder:
// only its last path part, no leading dots (nothing hidden), no control
// characters, valid UTF-8, never empty, never "." or "..". A name that is
// not UTF-8 but is valid CP932 (a raw Shift_JIS name) is read as CP932.
std::string SafeDownloadName(const std::string& suggested);

// The n-th alternative of a name: "report.pdf" -> "report (2).pdf"; n = 0
// is the name itself. A leading or only dot is no extension.
std::string NumberedName(const std::string& name, int n);

// Whether `folder` can take a download: nothing, or why not as data (the
// folder, and ENOENT when it or a folder above it is missing, ENOTDIR when it
// is no folder, EACCES or EROFS when it cannot be written to, ...).
std::optional<FileError> CheckDownloadFolder(const std::string& folder);

// A name in `folder` for the partial download of `name` that nothing uses
// yet (it is not created here), or the error that keeps the folder from being
// used. Tries a bounded number of names.
std::variant<std::string, FileError> PartialDownloadPath(const std::string& folder, const std::string& name);
// True when `name` (a bare file name) has the form of such a partial
// download, or of the web engine's own file for it (the same name and
// ".wkdownload").
bool IsPartialDownloadName(std::string_view name);

// The free bytes of the file system `folder` is on, for an unprivileged
// writer, and its size; nullopt when it cannot be told.
struct DiskSpace {
    unsigned long long free = 0;
    unsigned long long total = 0;
};
std::optional<DiskSpace> DiskSpaceOf(const std::string& folder);
// The space a download leaves free on a file system of `total` bytes: the
// larger of 256 MiB and 5 %, so that the disk never fills up.
unsigned long long DownloadReserve(unsigned long long total);
// Whether an error number means the disk (or the user's quota) is full.
bool IsDiskFull(int error);

// How the engine says a download failed.
enum class DownloadError { Destination, Network, Other };
// What the viewer is told of a failed download: the reason it was stopped
// for, that its file cannot be written, that the disk is full, that the
// connection broke, or the engine's own words.
enum class DownloadFailure { Stopped, CannotWrite, DiskFull, Interrupted, EngineMessage };
// `stopped`: the program stopped it itself; `diskShort`: the download
// folder's disk has less than its reserve free now. A destination that
// cannot be written is a full disk only when the disk is short.
DownloadFailure ClassifyDownloadFailure(bool stopped, DownloadError error, bool diskShort);

// A name a page chose, cut for a one-line notice to at most `characters`
// characters: its start, an ellipsis, and its extension.
std::string ShortNameForNotice(const std::string& name, std::size_t characters = 48);

// Moves the finished `partial` file into `folder` as `name`, or as the first
// numbered alternative that does not exist, never replacing an existing
// file. Gives the full path it took, or the error.
std::variant<std::string, FileError> MoveIntoPlace(const std::string& partial, const std::string& folder,
                                                   const std::string& name);

}  // namespace core
