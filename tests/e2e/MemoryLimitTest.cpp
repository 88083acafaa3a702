// A page that takes memory without end is stopped at the web process's
// limit, before it gets a gigabyte past it: the pane says the page used too
// much, and the next page loads. The watch that keeps the limit runs only
// while a page shows.

#include "support/PaneTest.h"

#include "browser/MemoryCeiling.h"
#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kLimitMiB = 300;

// Both take 20 MiB at a time as fast as they can and ask for /all-taken
// once they hold a gigabyte more than the limit, which they must never get
// to. A synchronous request, so that it reaches the server before anything
// else can happen.
const char* const kAllTaken =
    "function allTaken() { const request = new XMLHttpRequest();"
    " request.open('GET', '/all-taken', false); request.send(); }";

// Gives the page's main thread back between steps.
const std::string kInSteps = std::string("<title>growing</title><script>") + kAllTaken +
                             "const kept = []; let total = 0;"
                             "function grow() { for (let i = 0; i < 5 && total < 1324; ++i) {"
                             " const block = new Uint8Array(20 << 20); block.fill(1); kept.push(block);"
                             " total += 20; }"
                             " if (total < 1324) setTimeout(grow, 0); else allTaken(); }"
                             "grow();</script>";

// Holds the page's main thread, where the engine's own check runs, until done.
const std::string kInOneLoop = std::string("<title>growing</title><script>") + kAllTaken +
                               "const kept = []; let total = 0;"
                               "setTimeout(() => { while (total < 1324) {"
                               " const block = new Uint8Array(20 << 20); block.fill(1); kept.push(block);"
                               " total += 20; } allTaken(); }, 0);</script>";

class MemoryLimitTest : public PaneTest {
protected:
    // Set before the pane makes its engine (at the first main-loop turn).
    MemoryLimitTest() { browser::SetWebProcessMemoryLimitMiB(kLimitMiB); }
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
    static_assert(kLimitMiB + browser::MemoryCeiling::kMarginMiB < 1324);
    for (const auto& [name, page] : {std::pair{"in steps", kInSteps}, std::pair{"in one loop", kInOneLoop}}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("/growing-") + (name[3] == 's' ? "steps" : "loop");
        server.Page(path, page);
        Open(server.Url(path));
        ASSERT_TRUE(PumpUntil(
            [&] {
                const gchar* title = webkit_web_view_get_title(pane.View());
                return title && forms::messages::PageCannotBeShown() == title;
            },
            60s));
        ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(pane.View()); }, 20s));
        const std::string text = Evaluate("document.body.innerText");
        EXPECT_NE(text.find(forms::messages::PageOutOfMemory()), std::string::npos) << text;
        EXPECT_NE(text.find(server.Url(path)), std::string::npos) << text;
        EXPECT_EQ(server.Requests("/all-taken"), 0);
        EXPECT_EQ(server.Requests(path), 1);  // not loaded again to grow once more

        server.Page("/other", "<title>other</title>");
        Open(server.Url("/other"));
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_EQ(Location(), server.Url("/other"));
        EXPECT_EQ(Evaluate("document.title"), "other");
    }
}

// A television stands on a blank channel for hours: nothing may run then.
TEST_F(MemoryLimitTest, TheWatchRunsWhileAPageShowsAndStopsOnABlankOne)
{
    server.Page("/still", "<title>still</title>");
    Open(server.Url("/still"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(browser::MemoryCeiling::Watching());

    Open("about:blank");
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_FALSE(browser::MemoryCeiling::Watching());

    Open(server.Url("/still"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(browser::MemoryCeiling::Watching());
}

}  // namespace
