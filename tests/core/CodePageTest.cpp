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
    // Each byte of a cut-off sequence is replaced, as in the other code pages.
    EXPECT_EQ(AnsiToUtf8("\xe6\x97", "UTF-8"), "\xEF\xBF\xBD\xEF\xBF\xBD");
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
