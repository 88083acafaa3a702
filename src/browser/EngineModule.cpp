#include "browser/EngineModule.h"

#include "core/ElfExtent.h"
#include "core/GLibPtr.h"
#include "forms/Exceptions.h"
#include "forms/Messages.h"

#include <fcntl.h>
#include <gmodule.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace browser {
namespace {

constexpr const char* kModuleFile = "korvane-engine.so";
constexpr const char* kWebProcessFolder = "web-process";

// A module whose headers point past its end would be mapped all the same,
// and the first touch of the missing part kill the program (SIGBUS).
bool CutShort(const std::string& place)
{
    const int fd = open(place.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // the load says why
    const bool cut = core::CheckElfFileExtent(fd) == core::ElfExtent::CutShort;
    close(fd);
    return cut;
}

EngineModuleEntry LoadEntry()
{
    const std::vector<std::string> places = EngineModulePlaces(ProgramFile());
    for (const std::string& place : places) {
        if (!g_file_test(place.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
        if (CutShort(place))
            throw forms::Exception(
                forms::messages::EngineNotLoaded(place, forms::messages::ModuleCutShort()));
        // Lazily bound, as the program is: binding all of the engine's
        // libraries at once would cost more than the load itself. Local: its
        // names stay its own.
        GModule* module =
            g_module_open(place.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
        if (!module) throw forms::Exception(forms::messages::EngineNotLoaded(place, g_module_error()));
        gpointer entry = nullptr;
        if (!g_module_symbol(module, kEngineModuleEntry, &entry) || !entry) {
            const std::string reason = g_module_error();
            g_module_close(module);
            throw forms::Exception(forms::messages::EngineNotLoaded(place, reason));
        }
        // The engine's libraries are never unloaded while the process runs.
        g_module_make_resident(module);
        return reinterpret_cast<EngineModuleEntry>(entry);
    }
    throw forms::Exception(
        forms::messages::EngineNotLoaded(places.empty() ? kModuleFile : places.front(), g_strerror(ENOENT)));
}

}  // namespace

std::string ProgramFile()
{
    const core::GCharPtr path(g_file_read_link("/proc/self/exe", nullptr));
    return path ? path.get() : "";
}

std::vector<std::string> EngineModulePlaces(const std::string& programFile)
{
    // A relative name would make the working folder the program's.
    if (!g_path_is_absolute(programFile.c_str())) return {};
    const core::GCharPtr folder(g_path_get_dirname(programFile.c_str()));
    const core::GCharPtr installed(
        g_build_filename(folder.get(), KORVANE_ENGINE_MODULE_FOLDER, kModuleFile, nullptr));
    const core::GCharPtr beside(g_build_filename(folder.get(), kModuleFile, nullptr));
    return {installed.get(), beside.get()};
}

std::string WebProcessFolder(const std::string& programFile)
{
    for (const std::string& module : EngineModulePlaces(programFile)) {
        const core::GCharPtr folder(g_path_get_dirname(module.c_str()));
        const core::GCharPtr place(g_build_filename(folder.get(), kWebProcessFolder, nullptr));
        if (g_file_test(place.get(), G_FILE_TEST_IS_DIR)) return place.get();
    }
    return "";
}

BrowserPaneFactory LoadEnginePanes(const EngineSettings& settings)
{
    static EngineModuleEntry entry = nullptr;
    if (!entry) entry = LoadEntry();
    const std::unique_ptr<BrowserPaneFactory> panes(entry(settings));
    return std::move(*panes);
}

}  // namespace browser
