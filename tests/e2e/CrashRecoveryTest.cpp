// A web process that dies brings its page back once, then shows the
// program's own page instead of looping; the next navigation works.

#include "support/PaneTest.h"
#include "support/WebProcess.h"

#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

class CrashRecoveryTest : public PaneTest {
protected:
    CrashRecoveryTest()
    {
        // Each showing of the page asks for /alive, however it was loaded.
        server.Page("/page", "<title>page</title><script>fetch('/alive?' + Date.now());</script>");
        server.Page("/other", "<title>other</title><p>other</p>");
    }

    bool Alive(int times)
    {
        return PumpUntil([&] { return server.Requests("/alive") >= times; }, 20s);
    }

    std::string Title()
    {
        const gchar* title = webkit_web_view_get_title(probe.ViewMadeNow());
        return title ? title : "";
    }
};

TEST_F(CrashRecoveryTest, AKilledPageComesBack)
{
    Open(server.Url("/page"));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(Alive(1));

    const int before = completions;
    ASSERT_GE(KillWebProcesses(), 1);
    ASSERT_TRUE(Alive(2));
    ASSERT_TRUE(PumpUntil([&] { return completions > before; }, 20s));
    EXPECT_EQ(Location(), server.Url("/page"));
    EXPECT_EQ(Evaluate("document.title"), "page");
}

TEST_F(CrashRecoveryTest, KilledTwiceQuicklyShowsTheErrorPageAndTheNextNavigationWorks)
{
    Open(server.Url("/page"));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(Alive(1));
    const int first = completions;
    ASSERT_GE(KillWebProcesses(), 1);
    ASSERT_TRUE(Alive(2));
    ASSERT_TRUE(PumpUntil([&] { return completions > first; }, 20s, "the page brought back"));
    const int before = completions;
    ASSERT_GE(KillWebProcesses(), 1);

    ASSERT_TRUE(PumpUntil([&] { return Title() == forms::messages::PageCannotBeShown(); }, 20s));
    ASSERT_TRUE(PumpUntil([&] { return completions > before; }, 20s, "the error page's completion"));
    // A second completion or a third try would have come before the error
    // page's web process answers.
    ASSERT_TRUE(RoundTrip());
    EXPECT_EQ(completions, before + 1);  // the error page is one completion
    EXPECT_EQ(Location(), server.Url("/page"));
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find(server.Url("/page")), std::string::npos) << text;
    EXPECT_NE(text.find(forms::messages::PageCrashed()), std::string::npos) << text;
    EXPECT_EQ(server.Requests("/alive"), 2);  // no third try

    Open(server.Url("/other"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions, before + 2);
    EXPECT_EQ(Location(), server.Url("/other"));
    EXPECT_EQ(server.Requests("/alive"), 2);
    EXPECT_EQ(Evaluate("document.title"), "other");
}

TEST_F(CrashRecoveryTest, TheTimeToDieAgainCountsOnlyFromThePageBroughtBack)
{
    // A page whose load never ends: its picture keeps coming.
    server.Trickle("/forever", "image/png", std::string(512, 'x'));
    server.Page("/held",
                "<title>held</title><img src='/forever'><script>fetch('/alive?' + Date.now());</script>");
    Open(server.Url("/held"));
    ASSERT_TRUE(Alive(1));
    ASSERT_GE(KillWebProcesses(), 1);
    ASSERT_TRUE(Alive(2));  // brought back, and still loading

    // The viewer moves on before it is done; that page dies at once.
    server.Page("/next", "<title>next</title><script>fetch('/shown?' + Date.now());</script>");
    Open(server.Url("/next"));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/shown") >= 1; }, 20s, "the page shown"));
    const int before = completions;
    ASSERT_GE(KillWebProcesses(), 1);

    // Its first death: brought back, not the error page.
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/shown") >= 2; }, 20s, "the page shown again"));
    ASSERT_TRUE(PumpUntil([&] { return completions > before; }, 20s, "the page brought back"));
    EXPECT_EQ(Location(), server.Url("/next"));
    EXPECT_EQ(Evaluate("document.title"), "next");
}

}  // namespace
