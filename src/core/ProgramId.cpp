#include "core/ProgramId.h"

#include "core/GLibPtr.h"

#include <glib.h>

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
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path;
}

}  // namespace core
