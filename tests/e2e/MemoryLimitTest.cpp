// A page that takes memory without end, in its web process or as Blobs in
// the network process, is stopped at the process's limit, before it gets a
// gigabyte past it: the pane says the page used too much, and the next page
// loads. The watch that keeps the limit runs only while a page shows.

#include "support/PaneTest.h"
#include "support/WebProcess.h"

#include "browser/MemoryCeiling.h"
#include "core/MemoryLimit.h"
#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kLimitMiB = 300;

// Each takes memory as fast as it can and asks for /all-taken once it holds
// a gigabyte more than the limit, which it must never get to. A synchronous request, so that it reaches the
// server before anything else can happen.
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

// Keeps 8 MiB Blobs, which the network process holds for every page.
// Each is read back (a byte) before the next is made: the answer comes
// after the network process has taken it in, so the page's own process
// never holds a queue of them on their way.
const std::string kBlobs = std::string("<title>growing</title><script>") + kAllTaken +
                           "const kept = []; let total = 0;"
                           "const part = new Uint8Array(1 << 20); part.fill(1);"
                           "const parts = Array(8).fill(part);"
                           "async function grow() { while (total < 1324) {"
                           " const blob = new Blob(parts); kept.push(blob); total += 8;"
                           " await blob.slice(0, 1).arrayBuffer(); }"
                           " allTaken(); }"
                           "grow();</script>";

browser::EngineSettings WithLimit(std::uint64_t megabytes)
{
    browser::EngineSettings settings = EngineSettingsFromEnvironment();
    settings.memoryLimitMiB = megabytes;
    return settings;
}

class MemoryLimitTest : public PaneTest {
protected:
    MemoryLimitTest() : PaneTest(WithLimit(kLimitMiB)) {}
};

TEST(MemoryCeilingTest, TheLimitFollowsTheMachinesMemoryWithinBounds)
{
    const std::uint64_t limit = EngineSettingsFromEnvironment().memoryLimitMiB;
    EXPECT_GE(limit, 512u);
    EXPECT_LE(limit, 3072u);
    EXPECT_EQ(limit, core::ProcessMemoryLimitMiB(core::MachineMemoryMiB()));
}

TEST_F(MemoryLimitTest, AGrowingPageIsEndedAndTheNextPageLoads)
{
    static_assert(kLimitMiB + browser::MemoryCeiling::kMarginMiB < 1324);
    const struct {
        std::string path;
        std::string page;
        bool inNetworkProcess;  // where the page takes its memory
    } cases[] = {{"/growing-in-steps", kInSteps, false},
                 {"/growing-in-one-loop", kInOneLoop, false},
                 {"/keeping-blobs", kBlobs, true}};
    for (const auto& [path, page, inNetworkProcess] : cases) {
        SCOPED_TRACE(path);
        server.Page(path, page);
        Open(server.Url(path));
        // The page's first request came through the network process.
        ASSERT_TRUE(PumpUntil([&] { return server.Requests(path) == 1; }, 20s));
        const pid_t network = NetworkProcessId();
        ASSERT_NE(network, 0);
        ASSERT_TRUE(PumpUntil(
            [&] {
                const gchar* title = webkit_web_view_get_title(probe.ViewMadeNow());
                return title && forms::messages::PageCannotBeShown() == title;
            },
            60s));
        ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(probe.ViewMadeNow()); }, 20s));
        const std::string text = Evaluate("document.body.innerText");
        EXPECT_NE(text.find(forms::messages::PageOutOfMemory()), std::string::npos) << text;
        EXPECT_NE(text.find(server.Url(path)), std::string::npos) << text;
        EXPECT_EQ(server.Requests("/all-taken"), 0);
        EXPECT_EQ(server.Requests(path), 1);  // not loaded again to grow once more
        EXPECT_EQ(NetworkProcessId() != network, inNetworkProcess);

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
