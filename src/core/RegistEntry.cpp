/*
 * Turns typed text into a number and a verdict on it. The text passes an emptiness check, then a
 * parser chosen by its prefix, then the range check. A parser gives nullopt unless it can use
 * every character left.
 */
#include "core/RegistEntry.h"

#include <optional>

namespace core {
namespace {

std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // 2147483648 may still pass, as it is valid after a minus. Checking at each digit keeps
        // long input from overflowing the 64-bit value.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    // Refuses 2147483648 without a minus; -2147483648 gets through.
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseHex(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFULL) return std::nullopt;
    }
    // The 32 bits are reread as signed: "$63" gives 99, but "$FFFFFFFF" gives -1 and is then out
    // of range.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // The prefix must come first: "-$5" goes to ParseDecimal, which refuses the "$".
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ParseHex(text.substr(1));
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2));
    return ParseDecimal(text);
}

}  // namespace

RegistEntry CheckRegistEntry(std::string_view text)
{
    // Spaces alone are not empty here; they end as reNotInteger.
    if (text.empty()) return {TRegistEntryResult::reEmpty};
    const std::optional<std::int32_t> number = ParseInteger(text);
    if (!number) return {TRegistEntryResult::reNotInteger};
    if (*number < 0 || *number > 99) return {TRegistEntryResult::reOutOfRange, *number};
    return {TRegistEntryResult::reAccepted, *number};
}

}  // namespace core
