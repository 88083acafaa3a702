#pragma once

#include "core/FileError.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

// An item of the engine's folders that was in the way, and the name it was
// given beside its old one.
struct MovedAside {
    std::string from;
    std::string to;
};

// What the check of the engine's folders found and did.
struct EngineFoldersCheck {
    std::vector<MovedAside> moved;
    // Why the folders cannot hold the engine's data; nullopt when they can.
    std::optional<FileError> unusable;
};

// Readies the engine's data and cache folders before the engine starts:
// each is made (its parent, the user's base folder, as well) and made the
// user's alone (0700), and each item the engine's sandbox binds or reads at
// start (the media keys' folders and salt, the storage folder and its salt)
// is the kind the engine needs. Whatever else holds such a name (a plain
// file, a pipe, a device, a symbolic link, a folder where a salt file
// belongs) is renamed with the suffix ".damaged" (".damaged-2" and on when
// taken), never deleted, and the engine makes that item afresh. Nothing is
// opened but folders, and no link is followed out of the program's two
// folders: a symbolic link at either of them is moved aside too. When a
// folder cannot be made so, `unusable` says which and why.
EngineFoldersCheck PrepareEngineFolders(const std::string& data, const std::string& cache);

}  // namespace core
