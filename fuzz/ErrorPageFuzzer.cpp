// The program's own error page over any heading, address and reason (the
// address and the engine's reason come from outside).
#include "Require.h"
#include "core/ErrorPage.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The input in three parts at its first two NUL bytes.
void Split(std::string_view bytes, std::string& heading, std::string& address, std::string& reason)
{
    const std::size_t first = std::min(bytes.find('\0'), bytes.size());
    heading = bytes.substr(0, first);
    bytes.remove_prefix(std::min(first + 1, bytes.size()));
    const std::size_t second = std::min(bytes.find('\0'), bytes.size());
    address = bytes.substr(0, second);
    bytes.remove_prefix(std::min(second + 1, bytes.size()));
    reason = bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string heading, address, reason;
    Split(std::string_view(reinterpret_cast<const char*>(data), size), heading, address, reason);
    const std::string page = core::ErrorPageHtml(heading, address, reason);
    static const std::string empty = core::ErrorPageHtml("", "", "");

    Require(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr), "the page is UTF-8");
    // Every markup character in the page is the page's own: the texts are
    // plain text, whatever they hold.
    for (const char c : std::string_view("<>\"'"))
        Require(std::count(page.begin(), page.end(), c) == std::count(empty.begin(), empty.end(), c),
                "no markup from the texts");
    return 0;
}
