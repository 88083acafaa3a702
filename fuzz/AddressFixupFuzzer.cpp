// The address fix-up, and the line-break removal of a pasted text, over
// anything typed or pasted into the address box.
#include "Require.h"
#include "core/AddressFixup.h"
#include "core/LineBreaks.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// "scheme:" at the start: a letter, then letters, digits, "+", "-" or ".".
bool StartsWithScheme(const std::string& address)
{
    if (address.empty() || !g_ascii_isalpha(address[0])) return false;
    for (const char c : address) {
        if (c == ':') return true;
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string typed(reinterpret_cast<const char*>(data), size);
    // What a one-line box and the engine drop from a pasted text, and only that.
    const auto without = [&](std::string_view dropped) {
        std::string kept = typed;
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](char c) { return dropped.find(c) != std::string_view::npos; }),
                   kept.end());
        return kept;
    };
    Require(core::WithoutLineBreaks(typed) == without("\r\n"), "only CR and LF go from a line");
    Require(core::WithoutTabsAndLineBreaks(typed) == without("\r\n\t"), "only CR, LF and tab go");

    const std::string address = core::FixUpAddress(typed);

    bool allBlank = true;
    for (const char c : typed) allBlank = allBlank && IsBlank(c);
    Require(address.empty() == allBlank, "nothing comes only of blanks");
    if (address.empty()) return 0;

    Require(StartsWithScheme(address), "a fixed-up address always has a scheme");
    Require(!IsBlank(address.front()) && !IsBlank(address.back()), "no blanks around the address");
    Require(core::FixUpAddress(address) == address, "fixing up a fixed-up address changes nothing");
    if (g_utf8_validate(typed.data(), static_cast<gssize>(typed.size()), nullptr))
        Require(g_utf8_validate(address.data(), static_cast<gssize>(address.size()), nullptr),
                "valid UTF-8 stays valid UTF-8");
    return 0;
}
