#include "core/AtomicFile.h"

#include "core/FileError.h"
#include "core/GLibPtr.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace core {
namespace {

[[noreturn]] void Fail(FileOperation operation, const std::string& path, int err)
{
    throw FileError(path, operation, err);
}

// Where a write to `path` lands: `path` itself, or the end of its chain
// when it is a symbolic link, so that the link stays a link. A relative
// link is relative to the folder the link is in. The end need not exist.
std::string FollowLinks(const std::string& path)
{
    constexpr int kMaxLinks = 40;  // as the kernel allows in a path
    std::string current = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n < 0) Fail(FileOperation::Write, path, errno);
        if (static_cast<std::size_t>(n) == target.size()) Fail(FileOperation::Write, path, ENAMETOOLONG);
        target.resize(static_cast<std::size_t>(n));
        if (g_path_is_absolute(target.c_str())) {
            current = target;
        } else {
            const GCharPtr folder(g_path_get_dirname(current.c_str()));
            const GCharPtr joined(g_build_filename(folder.get(), target.c_str(), nullptr));
            current = joined.get();
        }
    }
    Fail(FileOperation::Write, path, ELOOP);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view data)
{
    constexpr FileOperation verb = FileOperation::Write;
    const std::string target = FollowLinks(path);
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;

    // Next to the target, so that the rename stays on its file system. The
    // kernel gives the new file 0666 less the umask, as for any new file;
    // reading or setting the umask here would race with other threads.
    std::string temp = target + ".XXXXXX";
    const int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) Fail(verb, path, errno);

    auto abandon = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        Fail(verb, path, err);
    };
    if (exists && fchmod(fd, existing.st_mode & 07777) != 0) abandon(errno);
    for (size_t done = 0; done < data.size();) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) abandon(errno);
    if (close(fd) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        Fail(verb, path, err);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        Fail(verb, path, err);
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail(FileOperation::Read, path, errno);
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            Fail(FileOperation::Read, path, err);
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return content;
}

}  // namespace core
