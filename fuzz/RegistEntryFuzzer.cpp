// The register dialog's channel number check over any typed text.
#include "Require.h"
#include "core/RegistEntry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using core::TRegistEntryResult;

bool Same(const core::RegistEntry& a, const core::RegistEntry& b)
{
    return a.result == b.result && a.value == b.value;
}

// A plain decimal: optional sign, then 1 to 9 digits and nothing else, which
// strtol reads without any question of range.
bool IsShortDecimal(const std::string& text)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    if (text[i] == '+' || text[i] == '-') ++i;
    const std::size_t digits = text.size() - i;
    return digits >= 1 && digits <= 9 && text.find_first_not_of("0123456789", i) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const core::RegistEntry entry = core::CheckRegistEntry(text);

    Require((entry.result == TRegistEntryResult::reEmpty) == text.empty(), "empty exactly for no text");
    if (entry.result == TRegistEntryResult::reAccepted)
        Require(entry.value >= 0 && entry.value <= 99, "accepted only 0 to 99");
    if (entry.result == TRegistEntryResult::reOutOfRange)
        Require(entry.value < 0 || entry.value > 99, "out of range only outside 0 to 99");
    if (entry.result == TRegistEntryResult::reEmpty || entry.result == TRegistEntryResult::reNotInteger)
        Require(entry.value == 0, "no number, no value");

    // Leading spaces never change what a typed text means.
    if (!text.empty())
        Require(Same(core::CheckRegistEntry("  " + text), entry), "leading spaces are skipped");

    if (IsShortDecimal(text)) {
        const long expected = std::strtol(text.c_str(), nullptr, 10);
        Require(entry.result != TRegistEntryResult::reNotInteger && entry.value == expected,
                "a plain decimal reads as strtol reads it");
    }

    // A number, written back in decimal and in hexadecimal, reads as the
    // same number: the range edges hold in both notations.
    if (entry.result == TRegistEntryResult::reAccepted || entry.result == TRegistEntryResult::reOutOfRange) {
        Require(Same(core::CheckRegistEntry(std::to_string(entry.value)), entry), "decimal reads back");
        char hex[16];
        std::snprintf(hex, sizeof hex, "$%X", static_cast<std::uint32_t>(entry.value));
        Require(Same(core::CheckRegistEntry(hex), entry), "hexadecimal reads back");
        std::snprintf(hex, sizeof hex, "0x%08x", static_cast<std::uint32_t>(entry.value));
        Require(Same(core::CheckRegistEntry(hex), entry), "zero-padded hexadecimal reads back");
    }
    return 0;
}
