#include "core/CodePage.h"

#include <gtest/gtest.h>

namespace {

using core::AnsiToUtf8;
using core::AnsiToWide;
using core::Utf8ToAnsi;
using core::WideToAnsi;

TEST(CodePageTest, EmptyTextGivesEmptyString)
{
    EXPECT_TRUE(AnsiToWide("", "CP932").empty());
    EXPECT_TRUE(WideToAnsi(u"", "CP932").empty());
}

TEST(CodePageTest, Cp932RoundTrips)
{
    const std::string sjis = "http://example.jp/\x93\xfa\x96\x7b";  // 日本
    EXPECT_EQ(AnsiToWide(sjis, "CP932"), u"http://example.jp/日本");
    EXPECT_EQ(WideToAnsi(u"http://example.jp/日本", "CP932"), sjis);
    EXPECT_EQ(AnsiToUtf8(sjis, "CP932"), "http://example.jp/日本");
    EXPECT_EQ(Utf8ToAnsi("http://example.jp/日本", "CP932"), sjis);
}

TEST(CodePageTest, WhatTheCodePageCannotRepresentBecomesQuestionMark)
{
    EXPECT_EQ(WideToAnsi(u"a日本b", "ASCII"), "a??b");
    EXPECT_EQ(WideToAnsi(u"x😀y", "CP932"), "x?y");
    EXPECT_EQ(WideToAnsi(u"é", "CP932"), "?");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(WideToAnsi(lone, "ASCII"), "a?b");
}

// A code page that shifts between character sets: the '?' for what it cannot
// hold must be read as '?', so the shift back to ASCII comes before it.
TEST(CodePageTest, ReplacementInAShiftingCodePageIsWrittenInItsPlainState)
{
    EXPECT_EQ(WideToAnsi(u"日😀", "ISO-2022-JP"), "\x1b$BF|\x1b(B?");
    EXPECT_EQ(AnsiToWide(WideToAnsi(u"日😀本", "ISO-2022-JP"), "ISO-2022-JP"), u"日?本");
}

TEST(CodePageTest, InvalidSequencesBecomeReplacementCharacter)
{
    EXPECT_EQ(AnsiToWide("a\xff"
                         "b",
                         "UTF-8"),
              u"a\uFFFDb");
    EXPECT_EQ(AnsiToWide("a\x80"
                         "b",
                         "ASCII"),
              u"a\uFFFDb");
    EXPECT_EQ(AnsiToWide("a\x93", "CP932"), u"a\uFFFD");  // lead byte cut off
    // Each byte of a cut-off sequence is replaced, as in the other code
    // pages. (A cut-off sequence that happens to be CP932 reads as CP932.)
    EXPECT_EQ(AnsiToUtf8("\xf0\x9f\x98", "UTF-8"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CodePageTest, WithUtf8WhatIsNotUtf8ButIsCp932ReadsAsCp932)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"UTF-8 stays UTF-8", "http://host/日本", "http://host/日本"},
        {"Shift_JIS address", "http://host/\x93\xfa\x96\x7b", "http://host/日本"},
        {"kana", "\x82\xa0\x82\xa2", "あい"},
        {"CP932's own characters", "\x87\x40", "①"},
        {"half-width katakana", "\xb1\xb2", "ｱｲ"},
        {"cut-off UTF-8 that is CP932", "\xe6\x97", "譌"},
        {"neither: a byte no code page has", "a\xff", "a\uFFFD"},
        {"neither: Shift_JIS with a cut-off lead byte", "\x93\xfa\x96", "\uFFFD\uFFFD\uFFFD"},
        {"neither: a zero byte", std::string("\x93\xfa\0", 3), "\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiToUtf8(c.bytes, "UTF-8"), c.utf8);
        EXPECT_EQ(AnsiToWide(c.bytes, "UTF-8"), core::Utf8ToWide(c.utf8));
    }
    // Only the reading falls back: the way back is the code page's.
    EXPECT_EQ(WideToAnsi(u"http://host/日本", "UTF-8"), "http://host/日本");
    // Another code page keeps its own reading and its replacement.
    EXPECT_EQ(AnsiToUtf8("\x93\xfa", "ISO-8859-1"), "\u0093ú");
}

TEST(CodePageTest, Utf8KeepsEverythingIncludingAstralCharacters)
{
    EXPECT_EQ(AnsiToWide("日本😀", "UTF-8"), u"日本😀");
    EXPECT_EQ(WideToAnsi(u"日本😀", "UTF-8"), "日本😀");
}

TEST(CodePageTest, SystemCodePageIsNeverPlainAscii)
{
    EXPECT_NE(core::SystemCodePage(), "ANSI_X3.4-1968");
    EXPECT_FALSE(core::SystemCodePage().empty());
}

}  // namespace
