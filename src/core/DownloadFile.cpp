#include "core/DownloadFile.h"

#include "core/GLibPtr.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace core {
namespace {

// Room for " (999)" and a partial-file suffix within the usual 255-byte limit.
constexpr std::size_t kLongestName = 200;

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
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
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Renames without replacing: fails with EEXIST when `to` exists.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that flag: a second link fails on an existing
    // name just the same.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

}  // namespace

std::string ChooseDownloadFolder(const char* xdg, const std::string& home)
{
    if (xdg && *xdg) {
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
    g_mkdir_with_parents(folder.c_str(), 0700);
    return folder;
}

std::string SafeDownloadName(const std::string& suggested)
{
    const GCharPtr valid(g_utf8_make_valid(suggested.c_str(), static_cast<gssize>(suggested.size())));
    std::string name = valid.get();
    // Only the last part: a server may suggest a path of either kind.
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string cleaned;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) cleaned += c;
    const std::size_t visible = cleaned.find_first_not_of(". ");
    cleaned = visible == std::string::npos ? std::string() : cleaned.substr(visible);
    while (!cleaned.empty() && (cleaned.back() == ' ' || cleaned.back() == '.')) cleaned.pop_back();
    if (cleaned.empty()) cleaned = "download";
    if (cleaned.size() > kLongestName) {
        const std::size_t dot = ExtensionStart(cleaned);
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
    const std::size_t dot = ExtensionStart(name);
    const std::string number = " (" + std::to_string(n) + ")";
    if (dot == std::string::npos) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

std::string PartialDownloadPath(const std::string& folder, const std::string& name)
{
    for (;;) {
        const GCharPtr random(g_strdup_printf("%08x", g_random_int()));
        const std::string file = "." + name + "." + random.get() + ".part";
        const GCharPtr path(g_build_filename(folder.c_str(), file.c_str(), nullptr));
        if (!Exists(path.get())) return path.get();
    }
}

bool IsPartialDownloadName(std::string_view name)
{
    // "." name "." eight hex digits ".part", as above.
    constexpr std::string_view part = ".part";
    if (name.ends_with(".wkdownload")) name.remove_suffix(std::string_view(".wkdownload").size());
    constexpr std::size_t random = 8;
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
        const int error = RenameNoReplace(partial, path.get());
        if (error == 0) return std::string(path.get());
        if (error != EEXIST || n >= 9999) return FileError(path.get(), FileOperation::Write, error);
    }
}

}  // namespace core
