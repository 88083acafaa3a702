/*
 * Takes a download from a suggested name to its final file, and sorts out what can go wrong on the
 * way. A name cleaned by SafeDownloadName goes to PartialDownloadPath, which checks the folder and
 * picks an unused hidden name; MoveIntoPlace later renames the finished file to the clean name or
 * a numbered one. IsPartialDownloadName recognises the names PartialDownloadPath builds, so the
 * two must change together. File system failures come back as values holding the path and the
 * error number.
 */
#include "core/DownloadFile.h"

#include "core/CodePage.h"
#include "core/GLibPtr.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace core {
namespace {

// Room for " (999)" and a partial-file suffix within the usual 255-byte limit.
constexpr std::size_t kLongestName = 200;

// Partial names tried before the folder is taken to be unusable: a random
// name is taken by chance almost never.
constexpr int kPartialNameTries = 64;

// 0 when nothing is at `path`, EEXIST when something is, or why it cannot
// be told (the folder is no folder, cannot be searched, ...).
int Lookup(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as a taken name.
    if (lstat(path.c_str(), &info) == 0) return EEXIST;
    return errno == ENOENT ? 0 : errno;
}

// Where the extension starts, or npos: the last dot that is not the first
// character.
std::size_t ExtensionStart(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

// Cuts `text` to at most `bytes` bytes without splitting a character.
std::string CutUtf8(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes) return text;
    // text[end] is the first byte left out. While it continues a character, the cut moves back to
    // that character's first byte, so the whole character goes: with three-byte characters a limit
    // of 200 cuts at 198.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Renames without replacing: fails with EEXIST when `to` exists.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors lead to the fallback; any other, EEXIST included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that flag: a second link fails on an existing
    // name just the same.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    // Until this call the file has both names, so its content is reachable throughout.
    unlink(from.c_str());
    return 0;
}

}  // namespace

std::string ChooseDownloadFolder(const char* xdg, const std::string& home)
{
    if (xdg && *xdg) {
        // Both paths are normalised so that "/home/u/" and "/home/u" compare equal. Symbolic links
        // are not resolved, and the folder is returned as it was given.
        const GCharPtr canonicalXdg(g_canonicalize_filename(xdg, nullptr));
        const GCharPtr canonicalHome(g_canonicalize_filename(home.c_str(), nullptr));
        if (g_strcmp0(canonicalXdg.get(), canonicalHome.get()) != 0) return xdg;
    }
    const GCharPtr downloads(g_build_filename(home.c_str(), "Downloads", nullptr));
    return downloads.get();
}

std::string UserDownloadFolder()
{
    const std::string folder =
        ChooseDownloadFolder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
    // The result is not looked at here; CheckDownloadFolder reports a folder that is still
    // missing.
    g_mkdir_with_parents(folder.c_str(), 0700);
    return folder;
}

std::string SafeDownloadName(const std::string& suggested)
{
    // Decoding must come before the split below: in CP932 the second byte of a character can be
    // 0x5C, the backslash, and a split on raw bytes would cut the name there.
    std::string name = AnsiToUtf8(suggested, "UTF-8");
    // Only the last part: a server may suggest a path of either kind.
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string cleaned;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) cleaned += c;
    // Names made up only of dots and blanks, such as "..", end up empty and take the fallback
    // name.
    const std::size_t visible = cleaned.find_first_not_of(". ");
    cleaned = visible == std::string::npos ? std::string() : cleaned.substr(visible);
    while (!cleaned.empty() && (cleaned.back() == ' ' || cleaned.back() == '.')) cleaned.pop_back();
    if (cleaned.empty()) cleaned = "download";
    if (cleaned.size() > kLongestName) {
        const std::size_t dot = ExtensionStart(cleaned);
        // An extension counts only up to 20 bytes with its dot; a longer one is cut like the rest
        // of the name. A 250-byte name ending in ".pdf" keeps at most 196 bytes of stem, 200 in
        // all.
        const std::string extension =
            dot != std::string::npos && cleaned.size() - dot <= 20 ? cleaned.substr(dot) : std::string();
        std::string stem =
            CutUtf8(cleaned.substr(0, cleaned.size() - extension.size()), kLongestName - extension.size());
        // The cut may end the stem in blanks or dots, as the whole name may
        // not end.
        while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
        cleaned = stem + extension;
    }
    return cleaned;
}

std::string NumberedName(const std::string& name, int n)
{
    if (n == 0) return name;
    // Only the last dot counts: "a.tar.gz" with n = 1 gives "a.tar (1).gz".
    const std::size_t dot = ExtensionStart(name);
    const std::string number = " (" + std::to_string(n) + ")";
    if (dot == std::string::npos) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

std::optional<FileError> CheckDownloadFolder(const std::string& folder)
{
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return FileError(folder, FileOperation::Write, errno);
    if (!S_ISDIR(info.st_mode)) return FileError(folder, FileOperation::Write, ENOTDIR);
    // Creating a file in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return FileError(folder, FileOperation::Write, errno);
    return std::nullopt;
}

std::variant<std::string, FileError> PartialDownloadPath(const std::string& folder, const std::string& name)
{
    if (auto problem = CheckDownloadFolder(folder)) return *std::move(problem);
    std::string path;
    for (int tries = 0; tries < kPartialNameTries; ++tries) {
        // Zero-padded to eight lowercase hex digits, the exact form IsPartialDownloadName tests
        // for.
        const GCharPtr random(g_strdup_printf("%08x", g_random_int()));
        const std::string file = "." + name + "." + random.get() + ".part";
        const GCharPtr built(g_build_filename(folder.c_str(), file.c_str(), nullptr));
        path = built.get();
        const int found = Lookup(path);
        if (found == 0) return path;
        // Another random name would not help against an error other than a taken name, so the
        // search ends at once.
        if (found != EEXIST) return FileError(path, FileOperation::Write, found);
    }
    return FileError(path, FileOperation::Write, EEXIST);
}

std::optional<DiskSpace> DiskSpaceOf(const std::string& folder)
{
    struct statvfs info;
    if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is zero.
    const unsigned long long block = info.f_frsize ? info.f_frsize : info.f_bsize;
    return DiskSpace{static_cast<unsigned long long>(info.f_bavail) * block,
                     static_cast<unsigned long long>(info.f_blocks) * block};
}

unsigned long long DownloadReserve(unsigned long long total)
{
    // The two are equal at 5 GiB; below that the fixed 256 MiB applies, above it the twentieth.
    return std::max<unsigned long long>(256ull << 20, total / 20);
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

std::string ShortNameForNotice(const std::string& name, std::size_t characters)
{
    const std::string valid = AnsiToUtf8(name, "UTF-8");
    const auto length = static_cast<std::size_t>(g_utf8_strlen(valid.c_str(), -1));
    if (length <= characters || characters < 2) return valid;
    std::size_t dot = ExtensionStart(valid);
    std::string extension = dot == std::string::npos ? std::string() : valid.substr(dot);
    auto extensionLength = static_cast<std::size_t>(g_utf8_strlen(extension.c_str(), -1));
    // An extension longer than a third of the limit is dropped, so that the start of the name
    // keeps most of the room. With 48 characters, ".pdf" leaves 48 - 1 - 4 = 43 for the start.
    if (extensionLength > characters / 3) {
        extension.clear();
        extensionLength = 0;
    }
    const std::size_t keep = characters - 1 - extensionLength;  // one for the ellipsis
    // `keep` counts characters, so it is turned into a byte position before the text is cut.
    const char* end = g_utf8_offset_to_pointer(valid.c_str(), static_cast<glong>(keep));
    return std::string(valid.c_str(), end) + "\xE2\x80\xA6" + extension;  // U+2026 HORIZONTAL ELLIPSIS
}

bool IsPartialDownloadName(std::string_view name)
{
    // "." name "." eight hex digits ".part", as above.
    constexpr std::string_view part = ".part";
    if (name.ends_with(".wkdownload")) name.remove_suffix(std::string_view(".wkdownload").size());
    constexpr std::size_t random = 8;
    // The shortest match has 16 bytes, as in ".a.0123abcd.part". This length also keeps the index
    // in the last line in range and off the leading dot.
    if (!name.starts_with('.') || !name.ends_with(part) || name.size() < 2 + 1 + random + part.size())
        return false;
    name.remove_suffix(part.size());
    const std::string_view digits = name.substr(name.size() - random);
    for (const char c : digits)
        if (!g_ascii_isdigit(c) && !(c >= 'a' && c <= 'f')) return false;
    return name[name.size() - random - 1] == '.';
}

std::variant<std::string, FileError> MoveIntoPlace(const std::string& partial, const std::string& folder,
                                                   const std::string& name)
{
    for (int n = 0;; ++n) {
        const std::string candidate = NumberedName(name, n);
        const GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
        // The rename itself is the test for a free name. Looking first would leave a gap in which
        // another program could create the file.
        const int error = RenameNoReplace(partial, path.get());
        if (error == 0) return std::string(path.get());
        // Only a taken name moves on to the next number, up to 9999; other errors end the loop at
        // once.
        if (error != EEXIST || n >= 9999) return FileError(path.get(), FileOperation::Write, error);
    }
}

DownloadFailure ClassifyDownloadFailure(bool stopped, DownloadError error, bool diskShort)
{
    // Tested first, so a stop by the program is reported as one whatever error comes with it.
    if (stopped) return DownloadFailure::Stopped;
    switch (error) {
    case DownloadError::Destination:
        return diskShort ? DownloadFailure::DiskFull : DownloadFailure::CannotWrite;
    case DownloadError::Network:
        return DownloadFailure::Interrupted;
    case DownloadError::Other:
        break;
    }
    return DownloadFailure::EngineMessage;
}

}  // namespace core
