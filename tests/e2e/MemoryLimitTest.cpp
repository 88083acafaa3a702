// A page that takes memory without end is stopped at the web process's
// limit: the pane says the page used too much, and the next page loads.

#include "support/PaneTest.h"

#include "browser/MemoryCeiling.h"
#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

// Takes 20 MiB at a time as fast as it can; gives up at 2 GiB, so that the
// test stays bounded whatever happens.
const char* const kGrowing =
    "<title>growing</title><script>const kept = []; let total = 0;"
    "function grow() { for (let i = 0; i < 5 && total < 2048; ++i) {"
    " const block = new Uint8Array(20 << 20); block.fill(1); kept.push(block); total += 20; }"
    " if (total < 2048) setTimeout(grow, 0); else fetch('/all-taken'); }"
    "grow();</script>";

class MemoryLimitTest : public PaneTest {
protected:
    // Set before the pane makes its engine (at the first main-loop turn).
    MemoryLimitTest() { browser::SetWebProcessMemoryLimitMiB(300); }
    ~MemoryLimitTest() override { browser::SetWebProcessMemoryLimitMiB(0); }
};

TEST(MemoryCeilingTest, TheLimitFollowsTheMachinesMemoryWithinBounds)
{
    const std::uint64_t limit = browser::WebProcessMemoryLimitMiB();
    EXPECT_GE(limit, 512u);
    EXPECT_LE(limit, 3072u);
}

TEST_F(MemoryLimitTest, AGrowingPageIsEndedAndTheNextPageLoads)
{
    server.Page("/growing", kGrowing);
    server.Page("/other", "<title>other</title>");
    Open(server.Url("/growing"));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const gchar* title = webkit_web_view_get_title(pane.View());
            return title && forms::messages::PageCannotBeShown() == title;
        },
        60s));
    ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(pane.View()); }, 20s));
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find(forms::messages::PageOutOfMemory()), std::string::npos) << text;
    EXPECT_NE(text.find(server.Url("/growing")), std::string::npos) << text;
    EXPECT_EQ(server.Requests("/all-taken"), 0);
    EXPECT_EQ(server.Requests("/growing"), 1);  // not loaded again to grow once more

    Open(server.Url("/other"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/other"));
    EXPECT_EQ(Evaluate("document.title"), "other");
}

}  // namespace
