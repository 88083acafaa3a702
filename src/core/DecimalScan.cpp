/*
 * Parses one signed decimal number, working on a copy of the caller's position and storing it back
 * only once the value is accepted.
 */
#include "core/DecimalScan.h"

#include <climits>

namespace core {
namespace {

bool IsScanfSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<int> ScanDecimal(std::string_view text, std::size_t& pos)
{
    std::size_t i = pos;
    while (i < text.size() && IsScanfSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps a long run of digits from overflowing `value`. The bound is one past
        // INT_MAX so that "-2147483648" survives until its sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (i == digitsStart) return std::nullopt;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    pos = i;
    return static_cast<int>(value);
}

}  // namespace core
