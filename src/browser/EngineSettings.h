#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace browser {

// Where downloads go: the folder (empty: the user's download folder, found
// when a download starts) and the space kept free on its disk (nullopt: the
// reserve for the file system's size, core::DownloadReserve).
struct DownloadPlace {
    std::string folder;
    std::optional<unsigned long long> reserve;
};

// How the web engine is set up, in one value: the program builds it from
// its environment (EngineSettingsFromEnvironment in src/app), a test as
// the test needs it. EngineContext makes the engine from it.
struct EngineSettings {
    // The engine's website data (cookies among it) and its cache (the
    // compiled content filter among it); each is made the user's alone.
    std::string dataFolder;
    std::string cacheFolder;
    // The folder of what the engine's web processes load from the program
    // (src/webprocess); empty when there is none, and then the engine keeps
    // no disk cache, whose speculative loads would hold a radio's stream.
    std::string webProcessFolder;
    // How much memory each of the engine's processes may use before it is
    // ended (MemoryCeiling); the least any machine gets unless set.
    std::uint64_t memoryLimitMiB = 512;
    DownloadPlace downloads;
};

}  // namespace browser
