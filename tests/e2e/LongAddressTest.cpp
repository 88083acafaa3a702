// A page may give itself an address of megabytes through the history API.
// The next channel must come as soon as it would from a page with a short
// address: nothing on the way to it may walk the old address.

#include "support/EngineWindowTest.h"
#include "support/Press.h"
#include "support/SpeedBound.h"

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

}  // namespace
