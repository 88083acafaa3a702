// A server that sends a page's HTML for ever: its load is ended once more
// has come than any real page holds, and the pane says why; the next page
// loads as usual.

#include "support/PaneTest.h"

#include "browser/DocumentSizeLimit.h"
#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

class EndlessDocumentTest : public PaneTest {};

TEST_F(EndlessDocumentTest, AnEndlessDocumentIsCutOffWithTheProgramsPage)
{
    std::string chunk;
    while (chunk.size() < 256 * 1024) chunk += "<p>A paragraph of text that goes on, as documents do.</p>\n";
    server.Trickle("/endless", "text/html; charset=utf-8", chunk, {}, 20ms);  // 12.5 MiB a second
    Open(server.Url("/endless"));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const gchar* title = webkit_web_view_get_title(probe.ViewMadeNow());
            return title && forms::messages::PageCannotBeShown() == title;
        },
        60s, "the program's page"));
    ASSERT_TRUE(
        PumpUntil([&] { return !webkit_web_view_is_loading(probe.ViewMadeNow()); }, 20s, "the load to end"));
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find(forms::messages::PageTooLarge()), std::string::npos) << text;
    EXPECT_NE(text.find(server.Url("/endless")), std::string::npos) << text;
    EXPECT_EQ(Location(), server.Url("/endless"));
    // The engine has let go of the server: nothing more comes in.
    ASSERT_TRUE(PumpUntil([&] { return server.TricklesEnded("/endless") == 1; }, 20s, "the answer to end"));
    EXPECT_EQ(server.Requests("/endless"), 1);

    server.Page("/other", "<title>other</title>");
    Open(server.Url("/other"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/other"));
    EXPECT_EQ(Evaluate("document.title"), "other");
}

// A page's scripts and pictures are not its document: a large one loads.
TEST_F(EndlessDocumentTest, ALargeResourceOfAPageIsNotCutOff)
{
    const std::size_t size = browser::DocumentSizeLimit::kMostBytes + (1u << 20);
    server.Resource("/large.js", "text/javascript", "window.loaded = 1; //" + std::string(size, 'x'));
    server.Page("/page", "<title>page</title><script src='/large.js'></script>");
    Open(server.Url("/page"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Evaluate("document.title"), "page");
    EXPECT_EQ(Evaluate("String(window.loaded)"), "1");
}

}  // namespace
