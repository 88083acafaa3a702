#pragma once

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
// characters, valid UTF-8, never empty, never "." or "..".
std::string SafeDownloadName(const std::string& suggested);

// The n-th alternative of a name: "report.pdf" -> "report (2).pdf"; n = 0
// is the name itself. A leading or only dot is no extension.
std::string NumberedName(const std::string& name, int n);

// A name in `folder` for the partial download of `name` that nothing uses
// yet (it is not created here).
std::string PartialDownloadPath(const std::string& folder, const std::string& name);
// True when `name` (a bare file name) has the form of such a partial
// download, or of the web engine's own file for it (the same name and
// ".wkdownload").
bool IsPartialDownloadName(std::string_view name);

// Moves the finished `partial` file into `folder` as `name`, or as the first
// numbered alternative that does not exist, never replacing an existing
// file. Gives the full path it took, or the error.
std::variant<std::string, FileError> MoveIntoPlace(const std::string& partial, const std::string& folder,
                                                   const std::string& name);

}  // namespace core
