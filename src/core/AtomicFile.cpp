#include "core/AtomicFile.h"

#include "core/FileError.h"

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

mode_t ModeForNewFile(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view data)
{
    constexpr FileOperation verb = FileOperation::Write;
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) Fail(verb, path, errno);

    auto abandon = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        Fail(verb, path, err);
    };
    if (fchmod(fd, ModeForNewFile(path)) != 0) abandon(errno);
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
    if (rename(temp.c_str(), path.c_str()) != 0) {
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
