#pragma once

#include <string>

namespace core {

// A keypad key replaces one digit of the channel number: a units key (0 to 9)
// the units digit, a tens key (0, 10, ..., 90) the tens digit.
struct KeypadKey {
    enum class Kind { Units, Tens };
    Kind kind;
    int value;
};

constexpr KeypadKey UnitsKey(int digit) { return {KeypadKey::Kind::Units, digit}; }
constexpr KeypadKey TensKey(int tens) { return {KeypadKey::Kind::Tens, tens}; }

// The channel a key selects from channel `position` (0 to 99).
constexpr int ApplyKeypadKey(int position, KeypadKey key)
{
    return key.kind == KeypadKey::Kind::Units ? (position / 10) * 10 + key.value
                                              : position - (position / 10) * 10 + key.value;
}

// The channel number as the display shows it: at least two digits, "00" to "99".
std::string ChannelDisplayText(int channel);

}  // namespace core
