// A page may give itself an address of megabytes through the history API.
// The next channel must come as soon as it would from a page with a short
// address: nothing on the way to it may walk the old address.

#include "support/EngineWindowTest.h"
#include "support/Press.h"
#include "support/SpeedBound.h"

#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kLongAddress = 10u << 20;

std::string InMilliseconds(std::chrono::steady_clock::duration duration)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ms";
}

class LongAddressTest : public EngineWindowTest {};

TEST_F(LongAddressTest, ATenMegabyteAddressDoesNotSlowTheNextChannel)
{
    ShowPage("<title>short</title>");
    const auto shortZap = PressChannelOne();
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_EQ(AddressBox().ShownText(), server.Url("/next"));

    // Channel 00 from now on.
    server.Page("/page", "<title>long</title><script>history.replaceState(null, '', '/page?' + 'a'.repeat(" +
                             std::to_string(kLongAddress) + "));</script>");
    Press("0");
    ASSERT_TRUE(PumpUntil([&] { return AddressBox().Text().size() > kLongAddress; }, 20s,
                          "the box to show the long address"));
    ASSERT_TRUE(PumpUntilIdle());

    const auto longZap = PressChannelOne();
    // Generous: a busy machine may hold either press back a little.
    EXPECT_LT(longZap, SpeedBound(shortZap * 2 + 500ms))
        << InMilliseconds(longZap) << " against " << InMilliseconds(shortZap);
    ASSERT_TRUE(Loaded(server.Url("/next")));
    EXPECT_EQ(ChannelDisplay().Text(), "01");
    EXPECT_EQ(AddressBox().ShownText(), server.Url("/next"));
}

// An entry the engine cannot load (megabytes long, or no address at all)
// shows the program's page saying why, and the next channel comes. The long
// one never reaches the server: the engine would take seconds over it and
// then load nothing.
TEST_F(LongAddressTest, AnEntryTheEngineCannotLoadShowsWhy)
{
    server.Page("/fine", "<title>fine</title>");
    const std::string tooLong = server.Url("/long?") + std::string(60u << 20, 'a');
    WriteBytes("urls.txt", "3\r\n" + server.Url("/fine") + "\r\n" + tooLong + "\r\nhttp://a b/\r\n");
    Start();
    MainForm().Show();
    ASSERT_TRUE(Loaded(StartAddress()));
    struct Case {
        const char* key;
        std::string reason;
    };
    for (const Case& c :
         {Case{"1", forms::messages::AddressTooLong()}, Case{"2", forms::messages::AddressCannotBeShown()}}) {
        SCOPED_TRACE(c.key);
        Press(c.key);
        ASSERT_TRUE(PumpUntil(
            [&] {
                const gchar* title = webkit_web_view_get_title(View());
                return !webkit_web_view_is_loading(View()) && title &&
                       title == forms::messages::PageCannotBeShown();
            },
            20s, "the program's page"));
        EXPECT_EQ(Evaluate("document.querySelector('p.reason').textContent"), c.reason);
        EXPECT_EQ(AddressBox().Text(), ChannelList().Items.Get(std::stoi(c.key)));
    }
    EXPECT_EQ(server.Requests("/long"), 0);
    Press("0");
    ASSERT_TRUE(Loaded(server.Url("/fine")));
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
