#include "core/StreamPage.h"

#include <gtest/gtest.h>

namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A playlist's titles and addresses come from any server: none of them may
// end the page's one script or add markup of its own.
TEST(StreamPageTest, NoTextFromAPlaylistEndsTheScriptOrAddsMarkup)
{
    const std::string hostile[] = {
        "</script><script>alert(1)</script>", "\"];alert(1);//", "'\\u0022 \\\\",
        "line\xE2\x80\xA8separator",          "<!-- <script>",   "\xFF\xFE not UTF-8",
    };
    for (const std::string& text : hostile) {
        const std::string address = "http://x.example/" + text;
        const std::vector<core::PlaylistEntry> entries{{address, text}};
        const core::StreamFailure failure{text, address, text};
        const std::string playlist = core::PlaylistPageHtml(entries, failure, 8000);
        EXPECT_EQ(Count(playlist, "<script"), 1u) << text;
        EXPECT_EQ(Count(playlist, "</script"), 1u) << text;
        EXPECT_EQ(Count(playlist, "<!--"), 0u) << text;
        const std::size_t script = playlist.find("<script>");
        EXPECT_EQ(Count(playlist.substr(script), "\xE2\x80\xA8"), 0u) << text;  // escaped in the script
        const std::string stream = core::StreamPageHtml(address, failure);
        EXPECT_EQ(Count(stream, "<script"), 1u) << text;
        EXPECT_EQ(Count(stream, "</script"), 1u) << text;
        // The address stays one attribute's value.
        EXPECT_EQ(Count(stream, "\" src="), 0u) << text;
    }
}

}  // namespace
