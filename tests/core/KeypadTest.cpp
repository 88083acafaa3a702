#include "core/Keypad.h"

#include <gtest/gtest.h>

namespace {

using core::ApplyKeypadKey;
using core::TensKey;
using core::UnitsKey;

TEST(KeypadTest, KeysReplaceOneDigit)
{
    struct Case {
        int from;
        core::KeypadKey key;
        int to;
    };
    const Case cases[] = {
        {47, UnitsKey(3), 43}, {47, UnitsKey(0), 40}, {47, TensKey(20), 27}, {47, TensKey(0), 7},
        {47, UnitsKey(7), 47}, {47, TensKey(40), 47}, {9, TensKey(90), 99},  {99, UnitsKey(0), 90},
        {99, TensKey(0), 9},   {5, UnitsKey(1), 1},   {0, UnitsKey(0), 0},   {0, TensKey(0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyKeypadKey(c.from, c.key), c.to) << c.from << " " << c.key.value;
}

TEST(KeypadTest, EveryKeyFromEveryChannelStaysInRangeAndKeepsTheOtherDigit)
{
    for (int p = 0; p <= 99; ++p)
        for (int d = 0; d <= 9; ++d) {
            const int units = ApplyKeypadKey(p, UnitsKey(d));
            EXPECT_EQ(units, p / 10 * 10 + d);
            const int tens = ApplyKeypadKey(p, TensKey(d * 10));
            EXPECT_EQ(tens % 10, p % 10);
            EXPECT_EQ(tens / 10, d);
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
