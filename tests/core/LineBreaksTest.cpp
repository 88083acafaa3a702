/*
 * Runs one table through both functions, which differ only in whether tabs survive.
 */
#include "core/LineBreaks.h"

#include <gtest/gtest.h>

namespace {

TEST(LineBreaksTest, LineBreaksGoAndEverythingElseStays)
{
    struct Case {
        std::string text, withoutLineBreaks, withoutTabsAndLineBreaks;
    };
    // Bytes that are not UTF-8 pass unchanged, and a zero byte does not end the text: the explicit
    // length 4 keeps it in the input, and 3 bytes remain.
    const Case cases[] = {
        {"", "", ""},
        {"http://a/", "http://a/", "http://a/"},
        {"http://a/\r\nb\nc\rd", "http://a/bcd", "http://a/bcd"},
        {"\r\n\r\n", "", ""},
        {" a\tb c ", " a\tb c ", " ab c "},
        {"\x93\xfa\n\x96\x7b\xff", "\x93\xfa\x96\x7b\xff", "\x93\xfa\x96\x7b\xff"},
        {std::string("a\0\nb", 4), std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::WithoutLineBreaks(c.text), c.withoutLineBreaks);
        EXPECT_EQ(core::WithoutTabsAndLineBreaks(c.text), c.withoutTabsAndLineBreaks);
    }
}

}  // namespace
