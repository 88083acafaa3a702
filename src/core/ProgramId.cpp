/*
 * Derives a program's bus names from its ID and folder, and tells whether a session bus can be
 * found, without connecting to one.
 */
#include "core/ProgramId.h"

#include "core/GLibPtr.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <sys/stat.h>

namespace core {

std::string ProgramIdForFolder(const std::string& baseId, const std::string& folder)
{
    const GCharPtr digest(g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(folder.data()), folder.size()));
    // 64 bits tell folders apart; an element may not start with a digit.
    return baseId + ".f" + std::string(digest.get(), 16);
}

std::string ObjectPathForId(const std::string& id)
{
    std::string path = "/" + id;
    for (char& c : path) {
        // "a.b-c" becomes "/a/b_c".
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path;
}

bool SessionBusKnown()
{
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    // A variable that is set but empty counts as unset, and the search goes on to the socket.
    if (address && *address) return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    const GCharPtr socket(g_build_filename(runtime, "bus", nullptr));
    struct stat info;
    // The path must be a socket; another kind of file there does not count as a bus.
    return g_stat(socket.get(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace core
