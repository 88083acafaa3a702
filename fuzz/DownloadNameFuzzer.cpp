// The name a server suggests for a download, made safe for the download
// folder, and its numbered alternatives.
#include "Require.h"
#include "core/DownloadFile.h"

#include <glib.h>

#include <cstdint>
#include <string>

namespace {

// The conditions a name must meet to count as safe here, tested apart from core::SafeDownloadName
// so that its result is not judged by its own code.
bool IsSafe(const std::string& name)
{
    // The empty test comes first, since front() needs at least one character.
    if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
    if (name.find('/') != std::string::npos) return false;
    // Without the cast, a signed char holding a UTF-8 byte such as 0xE3 would be negative, fall
    // below 0x20 and fail a good name.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string suggested(reinterpret_cast<const char*>(data), size);
    const std::string name = core::SafeDownloadName(suggested);
    Require(IsSafe(name), "a safe name: one path part, not hidden, no control characters, valid UTF-8");
    // Running the result through again must change nothing, so cleaning a name twice does no harm.
    Require(core::SafeDownloadName(name) == name, "a safe name stays as it is");

    const std::string shown = core::ShortNameForNotice(suggested);
    // Validation goes first because g_utf8_strlen expects valid text. It also refuses an embedded
    // NUL, so the count up to the terminator covers the whole string.
    Require(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr) &&
                g_utf8_strlen(shown.c_str(), -1) <= 48,
            "a name in a notice is valid UTF-8 and at most 48 characters");

    Require(core::NumberedName(name, 0) == name, "the 0th alternative is the name itself");
    // The numbers tried start at 2, and each is compared with its successor: 10 with 11, 1000 with
    // 1001.
    for (const int n : {2, 3, 10, 1000}) {
        const std::string numbered = core::NumberedName(name, n);
        Require(numbered != name && numbered != core::NumberedName(name, n + 1),
                "each alternative is another name");
        Require(numbered.find(" (" + std::to_string(n) + ")") != std::string::npos, "it says its number");
        Require(numbered.find('/') == std::string::npos && numbered.front() != '.',
                "an alternative stays in the folder and visible");
    }
    return 0;
}
