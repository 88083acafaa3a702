#include "core/StreamPage.h"

#include <gtest/gtest.h>

namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Whether `call` is one call with only string literals in it: no quote of
// the texts ends its literal, and no markup is in it.
bool OneCallOfLiterals(const std::string& call)
{
    bool quoted = false;
    int depth = 0, calls = 0;
    for (std::size_t i = 0; i < call.size(); ++i) {
        const char c = call[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            else if (c == '<' || c == '\'' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
                return false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(')
            calls += depth++ == 0;
        else if (c == ')')
            --depth;
        else if (c == ';' && (depth != 0 || i + 1 != call.size()))
            return false;
    }
    return !quoted && depth == 0 && calls == 1;
}

// A playlist's titles and addresses come from any server: none of them may
// end the literal it is in, start another statement, or add markup.
TEST(StreamPageTest, NoTextFromAPlaylistLeavesItsLiteral)
{
    const std::string hostile[] = {
        "</script><script>alert(1)</script>",  "\");alert(1);//",    "'\\u0022 \\\\",
        "line\xE2\x80\xA8separator\nnew line", "\xFF\xFE not UTF-8", "\xF0\x9F\x93\xBB radio",
    };
    for (const std::string& text : hostile) {
        const std::string address = "http://x.example/" + text;
        const core::StreamFailure failure{text, address, text};
        EXPECT_TRUE(OneCallOfLiterals(core::PlayCall(false, {{address, text}, {address, ""}}, 8000, failure)))
            << text;
        EXPECT_TRUE(OneCallOfLiterals(core::FailCall(failure))) << text;
        const std::string page = core::ChannelPageHtml(address);
        EXPECT_EQ(Count(page, "<script"), 1u) << text;
        EXPECT_EQ(Count(page, "</script"), 1u) << text;
    }
}

}  // namespace
