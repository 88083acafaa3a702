#include "core/Keypad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::ApplyKeypadKey;
using core::TensKey;
using core::UnitsKey;

// The keys as the keypad's captions name them: "0" to "9" set the units
// digit, "00" and "10" to "90" the tens digit.
core::KeypadKey Key(const std::string& caption)
{
    const int value = std::stoi(caption);
    return caption.size() == 1 ? UnitsKey(value) : TensKey(value);
}

TEST(KeypadTest, EachKeyReplacesOneDigit)
{
    struct Case {
        int from;
        const char* key;
        int to;
    };
    const Case cases[] = {
        // Every key from 47, as the keypad's guide shows it.
        {47, "1", 41},
        {47, "2", 42},
        {47, "3", 43},
        {47, "4", 44},
        {47, "5", 45},
        {47, "6", 46},
        {47, "7", 47},
        {47, "8", 48},
        {47, "9", 49},
        {47, "0", 40},
        {47, "00", 7},
        {47, "10", 17},
        {47, "20", 27},
        {47, "30", 37},
        {47, "40", 47},
        {47, "50", 57},
        {47, "60", 67},
        {47, "70", 77},
        {47, "80", 87},
        {47, "90", 97},
        // The edges: the lowest and highest channels, and keys that keep them.
        {0, "0", 0},
        {0, "00", 0},
        {0, "9", 9},
        {0, "90", 90},
        {9, "90", 99},
        {9, "00", 9},
        {9, "0", 0},
        {99, "0", 90},
        {99, "00", 9},
        {99, "9", 99},
        {99, "90", 99},
        {90, "9", 99},
        {90, "00", 0},
        {10, "0", 10},
        {10, "00", 0},
        {5, "1", 1},
        {5, "10", 15},
        {50, "5", 55},
        {55, "50", 55},
        {38, "60", 68},
        {71, "20", 21},
        {26, "3", 23},
        {83, "7", 87},
        {64, "80", 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.key);
        EXPECT_EQ(ApplyKeypadKey(c.from, Key(c.key)), c.to);
    }
}

TEST(KeypadTest, FromEveryChannelAKeyChangesOnlyItsOwnDigitOfTheDisplay)
{
    // Read off the display: a units key writes its digit over the second
    // figure, a tens key its first figure over the first; the other figure
    // stays as it was.
    for (int from = 0; from <= 99; ++from)
        for (char digit = '0'; digit <= '9'; ++digit) {
            const std::string before = core::ChannelDisplayText(from);
            const std::string units =
                core::ChannelDisplayText(ApplyKeypadKey(from, Key(std::string(1, digit))));
            const std::string tens = core::ChannelDisplayText(
                ApplyKeypadKey(from, Key(digit == '0' ? "00" : std::string(1, digit) + "0")));
            EXPECT_EQ(units, std::string({before[0], digit})) << before << " key " << digit;
            EXPECT_EQ(tens, std::string({digit, before[1]})) << before << " key " << digit << "0";
        }
}

TEST(KeypadTest, DisplayTextHasTwoDigits)
{
    EXPECT_EQ(core::ChannelDisplayText(0), "00");
    EXPECT_EQ(core::ChannelDisplayText(7), "07");
    EXPECT_EQ(core::ChannelDisplayText(10), "10");
    EXPECT_EQ(core::ChannelDisplayText(99), "99");
}

}  // namespace
