/*
 * Gives core::ErrorPageHtml text that looks like markup and a byte that is not UTF-8, then
 * searches the page for the escaped or replaced form only, so its layout may change freely.
 */
#include "core/ErrorPage.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorPageTest, TextsAreShownAsTextNeverAsMarkup)
{
    const std::string html = core::ErrorPageHtml(
        "表示できません <h1>", "http://a/?q=<script>alert(1)</script>&x=\"y\"", "理由 <b>bold</b>");
    // These two searches hold only while the page's own markup uses neither tag.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("http://a/?q=&lt;script&gt;alert(1)&lt;/script&gt;&amp;x=&quot;y&quot;"),
              std::string::npos);
    EXPECT_NE(html.find("<title>表示できません &lt;h1&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("理由 &lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("charset=\"utf-8\""), std::string::npos);
}

TEST(ErrorPageTest, InvalidBytesBecomeReplacementCharacters)
{
    const std::string html = core::ErrorPageHtml("h", "http://a/\xff", "r");
    EXPECT_NE(html.find("http://a/\xef\xbf\xbd"), std::string::npos);
}

}  // namespace
