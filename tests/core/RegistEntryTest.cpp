#include "core/RegistEntry.h"

#include <gtest/gtest.h>

namespace {

using core::TRegistEntryResult;

TEST(RegistEntryTest, EntriesAreReadAsTheClassLibraryReadsIntegers)
{
    struct Case {
        std::string text;
        TRegistEntryResult result;
        int value;
    };
    const auto empty = TRegistEntryResult::reEmpty;
    const auto notInteger = TRegistEntryResult::reNotInteger;
    const auto outOfRange = TRegistEntryResult::reOutOfRange;
    const auto accepted = TRegistEntryResult::reAccepted;
    const Case cases[] = {
        {"", empty, 0},
        {"   ", notInteger, 0},
        {" 7", accepted, 7},
        {"   42", accepted, 42},
        {"7 ", notInteger, 0},
        {"\t7", notInteger, 0},
        {"+7", accepted, 7},
        {"07", accepted, 7},
        {"007", accepted, 7},
        {"-0", accepted, 0},
        {"0", accepted, 0},
        {"99", accepted, 99},
        {"100", outOfRange, 100},
        {"-1", outOfRange, -1},
        {"-2147483648", outOfRange, INT32_MIN},
        {"2147483647", outOfRange, INT32_MAX},
        {"2147483648", notInteger, 0},
        {"99999999999999999999", notInteger, 0},
        {"-2147483649", notInteger, 0},
        {"$63", accepted, 99},
        {"0x63", accepted, 99},
        {"0X63", accepted, 99},
        {"x63", accepted, 99},
        {"X0a", accepted, 10},
        {" $1f", accepted, 31},
        {"$FFFFFFFF", outOfRange, -1},
        {"$0000000063", accepted, 99},
        {"$100000000", notInteger, 0},
        {"-$5", notInteger, 0},
        {"+0x5", notInteger, 0},
        {"0x", notInteger, 0},
        {"$", notInteger, 0},
        {"+", notInteger, 0},
        {"-", notInteger, 0},
        {"1.5", notInteger, 0},
        {"１２", notInteger, 0},
        {"$6g", notInteger, 0},
        {"12a", notInteger, 0},
    };
    for (const Case& c : cases) {
        const core::RegistEntry entry = core::CheckRegistEntry(c.text);
        EXPECT_EQ(entry.result, c.result) << '"' << c.text << '"';
        if (c.result == outOfRange || c.result == accepted) {
            EXPECT_EQ(entry.value, c.value) << c.text;
        }
    }
}

}  // namespace
