#include "core/EngineFolders.h"

#include "core/GLibPtr.h"

#include <glib.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace core {
namespace {

// What belongs at each name the engine uses at start, under the data folder,
// parents before their children.
enum class Kind { Folder, File };
struct Item {
    const char* parent;  // "" for the data folder itself
    const char* name;
    Kind kind;
};
constexpr Item kDataItems[] = {
    {"", "mediakeys", Kind::Folder},       // the media keys' folders: the sandbox
    {"mediakeys", "v1", Kind::Folder},     // binds v1 into each web process
    {"mediakeys/v1", "salt", Kind::File},  // read by the program's own process
    {"", "storage", Kind::Folder},         // the network process's storage
    {"storage", "salt", Kind::File},       // read by the network process
};

constexpr const char* kSuffix = ".damaged";
constexpr int kMostAlternatives = 100;

// Closes a descriptor when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string Join(const std::string& folder, const std::string& name)
{
    const GCharPtr joined(g_build_filename(folder.c_str(), name.c_str(), nullptr));
    return joined.get();
}

// The folder `name` in `parent`, never through a link; it does not block
// whatever the name holds: a folder is all it opens.
int OpenFolderAt(int parent, const std::string& name)
{
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Renames `name` in `parent` (at `path`) to the first free name with the
// suffix, never over anything there.
void MoveAside(int parent, const std::string& name, const std::string& path, EngineFoldersCheck& check)
{
    for (int n = 1; n <= kMostAlternatives; ++n) {
        const std::string aside = name + kSuffix + (n == 1 ? "" : "-" + std::to_string(n));
        int moved = renameat2(parent, name.c_str(), parent, aside.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without the flag: the name is looked at first.
            struct stat st {};
            if (fstatat(parent, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                errno = EEXIST;
            } else {
                moved = renameat(parent, name.c_str(), parent, aside.c_str());
            }
        }
        if (moved == 0) {
            const GCharPtr folder(g_path_get_dirname(path.c_str()));
            check.moved.push_back({path, Join(folder.get(), aside)});
            return;
        }
        if (errno != EEXIST) throw FileError(path, FileOperation::Write, errno);
    }
    throw FileError(path, FileOperation::Write, EEXIST);
}

// The folder `name` in `parent`, moved aside first when something else holds
// the name; made when `make`, else an invalid Fd when there is none.
Fd FolderAt(int parent, const std::string& name, const std::string& path, bool make,
            EngineFoldersCheck& check)
{
    for (int tries = 0; tries < 3; ++tries) {
        Fd fd(OpenFolderAt(parent, name));
        if (fd.get() >= 0) return fd;
        const int error = errno;
        if (error == ENOTDIR || error == ELOOP) {
            MoveAside(parent, name, path, check);
        } else if (error != ENOENT) {
            throw FileError(path, FileOperation::Write, error);
        }
        if (!make) return Fd();
        if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
            throw FileError(path, FileOperation::Write, errno);
    }
    throw FileError(path, FileOperation::Write, ELOOP);  // something keeps taking the name
}

// The file `name` in `parent` is moved aside unless it is absent or a
// regular file; it is never opened (a pipe would block the reader).
void CheckFileAt(int parent, const std::string& name, const std::string& path, EngineFoldersCheck& check)
{
    struct stat st {};
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        throw FileError(path, FileOperation::Read, errno);
    }
    if (!S_ISREG(st.st_mode)) MoveAside(parent, name, path, check);
}

// One of the two folders: its parent is the user's base folder (a link
// there is the user's choice and followed), the folder itself is the
// program's and followed through no link.
Fd ProgramFolder(const std::string& folder, EngineFoldersCheck& check)
{
    const GCharPtr base(g_path_get_dirname(folder.c_str()));
    const GCharPtr name(g_path_get_basename(folder.c_str()));
    if (g_mkdir_with_parents(base.get(), 0700) != 0) throw FileError(base.get(), FileOperation::Write, errno);
    const Fd parent(open(base.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) throw FileError(base.get(), FileOperation::Write, errno);
    Fd fd = FolderAt(parent.get(), name.get(), folder, true, check);
    // They hold the addresses visited: the user's alone. The mode is set on
    // the folder opened, never on what a name leads to.
    if (fchmod(fd.get(), 0700) != 0) throw FileError(folder, FileOperation::Write, errno);
    return fd;
}

}  // namespace

EngineFoldersCheck PrepareEngineFolders(const std::string& data, const std::string& cache)
{
    EngineFoldersCheck check;
    try {
        const Fd root = ProgramFolder(data, check);
        ProgramFolder(cache, check);
        // The open folders by their path under the data folder ("" for it).
        std::vector<std::pair<std::string, Fd>> open;
        open.emplace_back("", Fd(dup(root.get())));
        for (const Item& item : kDataItems) {
            int parent = -1;
            for (const auto& [path, fd] : open)
                if (path == item.parent) parent = fd.get();
            if (parent < 0) continue;  // its folder is not there: the engine makes all of it
            const std::string relative =
                *item.parent ? std::string(item.parent) + "/" + item.name : std::string(item.name);
            const std::string path = Join(data, relative);
            if (item.kind == Kind::File) {
                CheckFileAt(parent, item.name, path, check);
                continue;
            }
            Fd folder = FolderAt(parent, item.name, path, false, check);
            if (folder.get() >= 0) open.emplace_back(relative, std::move(folder));
        }
    } catch (const FileError& error) {
        check.unusable = error;
    }
    return check;
}

}  // namespace core
