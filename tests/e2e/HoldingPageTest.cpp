// A press of the viewer's is the last word: whatever the page on show does
// (stops every load, moves itself elsewhere again and again, spins as it is
// left, is still laying itself out), the channel asked for is asked of its
// server within a second, and its page is the one on show.

#include "support/EngineWindowTest.h"
#include "support/Press.h"
#include "support/SpeedBound.h"

#include <cstring>

namespace {

using namespace std::chrono_literals;

class HoldingPageTest : public EngineWindowTest {
protected:
    // Shows `html` as /page: the first one starts the windows.
    void OpenPage(const std::string& html)
    {
        if (!Form1) {
            ShowPage(html);
            return;
        }
        server.Page("/page", html);
        BackToThePage();
    }

    // Goes back to the holding page, channel 00.
    void BackToThePage()
    {
        Press("0");
        ASSERT_TRUE(Loaded(server.Url("/page")));
    }

    // Channel 01's page, /next, is the one on show (its title, not the
    // address alone: the engine names the address before the page is there).
    ::testing::AssertionResult NextOnShow()
    {
        if (!Loaded(server.Url("/next"))) return ::testing::AssertionFailure() << "/next not loaded";
        return PumpUntil(
            [&] {
                const gchar* title = webkit_web_view_get_title(View());
                return title && std::strcmp(title, "next") == 0;
            },
            20s, "channel 01's page on show");
    }

    // Presses "1" three times from the page, each time within a second.
    void LeaveThreeTimes()
    {
        for (int time = 1; time <= 3; ++time) {
            SCOPED_TRACE("time " + std::to_string(time));
            if (time > 1) BackToThePage();
            EXPECT_LT(PressChannelOne(), SpeedBound(1s));
            EXPECT_EQ(ChannelDisplay().Text(), "01");
            ASSERT_TRUE(NextOnShow());
        }
    }
};

TEST_F(HoldingPageTest, APageThatStopsEveryLoad)
{
    OpenPage("<title>page</title><script>setInterval(() => window.stop(), 200)</script>");
    server.Delay("/next", 300ms);  // a server that takes its time
    LeaveThreeTimes();
}

TEST_F(HoldingPageTest, APageThatMovesItselfAgainAndAgain)
{
    server.NoContent("/nothing");
    server.Resource("/attachment", "application/octet-stream", "bytes",
                    {{"Content-Disposition", "attachment; filename=\"a.bin\""}});
    server.Hang("/hanging");
    for (const char* target : {"/nothing", "/attachment", "/hanging"}) {
        SCOPED_TRACE(target);
        OpenPage(std::string("<title>page</title><script>setInterval(() => location = '") + target +
                 "', 10)</script>");
        LeaveThreeTimes();
    }
}

TEST_F(HoldingPageTest, APageThatSpinsAsItIsLeft)
{
    for (const char* event : {"beforeunload", "pagehide", "unload"}) {
        SCOPED_TRACE(event);
        OpenPage(std::string("<title>page</title><script>addEventListener('") + event +
                 "', () => { for (;;) {} })</script>");
        LeaveThreeTimes();
    }
}

TEST_F(HoldingPageTest, APageThatSpins)
{
    OpenPage("<title>page</title><script>setTimeout(() => { for (;;) {} }, 100)</script>");
    LeaveThreeTimes();
}

// A large document still being laid out when the next channel is pressed.
TEST_F(HoldingPageTest, AHeavyPage)
{
    std::string html = "<title>heavy</title><table>";
    for (int row = 0; row < 4000; ++row) {
        html += "<tr>";
        for (int column = 0; column < 12; ++column) html += "<td>cell " + std::to_string(column) + "</td>";
        html += "</tr>";
    }
    html += "</table>";
    while (html.size() < 3'000'000)
        html += "<p>A paragraph of text that goes on and on, as documents do.</p>";
    OpenPage("<title>page</title>");
    server.Page("/page", html);  // channel 00 from now on
    PressChannelOne();
    ASSERT_TRUE(NextOnShow());
    for (int time = 1; time <= 5; ++time) {
        SCOPED_TRACE("time " + std::to_string(time));
        const int heavy = server.Requests("/page");
        Press("0");  // the heavy page
        ASSERT_TRUE(
            PumpUntil([&] { return server.Requests("/page") > heavy; }, 20s, "the heavy page asked for"));
        EXPECT_LT(PressChannelOne(), SpeedBound(1s));
        ASSERT_TRUE(NextOnShow());
    }
}

}  // namespace
