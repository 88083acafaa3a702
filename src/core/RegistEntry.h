#pragma once

#include <cstdint>
#include <string_view>

namespace core {

enum class TRegistEntryResult { reEmpty, reNotInteger, reOutOfRange, reAccepted };

struct RegistEntry {
    TRegistEntryResult result;
    std::int32_t value = 0;  // for reOutOfRange and reAccepted
};

// Checks the channel number typed into the register dialog. The number is
// read as the class library reads integers: leading spaces, then either an
// optional sign and decimal digits within 32 bits, or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and up to 32 bits of hex digits taken as two's
// complement; nothing may follow. Accepted are 0 to 99.
RegistEntry CheckRegistEntry(std::string_view text);

}  // namespace core
