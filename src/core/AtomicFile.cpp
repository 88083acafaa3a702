#include "core/AtomicFile.h"

#include "core/FileError.h"
#include "core/GLibPtr.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>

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

// The temporary file's name beside `target` (a path): hidden, and marked so
// that a left-over one is told apart from any file a person keeps there
// ("urls.txt.backup" must never look like one).
constexpr std::string_view kTemporaryMark = "XXXXXX";
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string TemporaryTemplate(const std::string& target)
{
    const GCharPtr folder(g_path_get_dirname(target.c_str()));
    const GCharPtr base(g_path_get_basename(target.c_str()));
    const std::string name =
        "." + std::string(base.get()) + "." + std::string(kTemporaryMark) + std::string(kTemporaryEnd);
    const GCharPtr joined(g_build_filename(folder.get(), name.c_str(), nullptr));
    return joined.get();
}

// Makes the rename itself durable: until the folder is on disk, a power loss
// can bring back the old file. A folder that cannot be opened, or a file
// system that cannot flush folders, leaves nothing more to do.
int FlushFolderOf(const std::string& target)
{
    const GCharPtr folder(g_path_get_dirname(target.c_str()));
    const int fd = open(folder.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int result = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return result;
}

}  // namespace

bool IsTemporaryNameOf(std::string_view name, std::string_view target)
{
    // "." target "." six letters or digits (what g_mkstemp puts in) ".tmp"
    const std::size_t size = 1 + target.size() + 1 + kTemporaryMark.size() + kTemporaryEnd.size();
    if (name.size() != size || name[0] != '.' || name.substr(1, target.size()) != target ||
        name[1 + target.size()] != '.' || !name.ends_with(kTemporaryEnd))
        return false;
    const std::string_view random = name.substr(2 + target.size(), kTemporaryMark.size());
    for (const char c : random)
        if (!g_ascii_isalnum(c)) return false;
    return true;
}

void WriteFileAtomically(const std::string& path, std::string_view data)
{
    constexpr FileOperation verb = FileOperation::Write;
    const std::string target = FollowLinks(path);
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    // A folder, a pipe or a device that took the name is not ours to replace.
    if (exists && S_ISDIR(existing.st_mode)) Fail(verb, path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) Fail(verb, path, kNotARegularFile);

    // Next to the target, so that the rename stays on its file system. The
    // kernel gives the new file 0666 less the umask, as for any new file;
    // reading or setting the umask here would race with other threads.
    std::string temp = TemporaryTemplate(target);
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
    if (const int err = FlushFolderOf(target); err != 0) Fail(verb, path, err);
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    constexpr FileOperation verb = FileOperation::Read;
    // Without blocking: opening a pipe would otherwise wait for a writer, and
    // the program could not even end on a signal. A terminal does not become
    // the program's own by being opened.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail(verb, path, errno);
    }
    auto fail = [&](int err) {
        close(fd);
        Fail(verb, path, err);
    };
    struct stat st {};
    if (fstat(fd, &st) != 0) fail(errno);
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    if (!S_ISREG(st.st_mode)) fail(kNotARegularFile);
    if (st.st_size > kLargestReadableFile) fail(EFBIG);

    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        content.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same limit.
        if (static_cast<std::int64_t>(content.size()) > kLargestReadableFile) fail(EFBIG);
    }
    close(fd);
    return content;
}

}  // namespace core
