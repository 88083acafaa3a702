// Channels with the real web engine: a key press loads its channel's page.

#include "support/EngineWindowTest.h"
#include "support/MediaFile.h"
#include "support/Press.h"

#include "app/WebBrowser.h"
#include "forms/GObjectPtr.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

using ZappingTest = EngineWindowTest;

TEST_F(ZappingTest, KeysAndArrowsLoadTheirChannelsPages)
{
    std::string file = "3\r\n";
    for (int i = 0; i < 3; ++i) {
        server.Page("/ch" + std::to_string(i), "<p>channel " + std::to_string(i) + "</p>");
        file += server.Url("/ch" + std::to_string(i)) + "\r\n";
    }
    WriteBytes("urls.txt", file);
    Start();
    Form1->Show();
    ASSERT_TRUE(Loaded(DefaultURL));  // the start page, not channel 00

    Press("2");
    EXPECT_EQ(Form1->Edit2.Text(), "02");
    EXPECT_EQ(Form1->Edit1.Text(), server.Url("/ch2"));
    ASSERT_TRUE(Loaded(server.Url("/ch2")));
    EXPECT_EQ(server.Requests("/ch2"), 1);
    EXPECT_EQ(Form1->Edit1.Text(), server.Url("/ch2"));

    Form1->UpDown1.Step(forms::TUDBtnType::btPrev);
    EXPECT_EQ(Form1->Edit2.Text(), "01");
    ASSERT_TRUE(Loaded(server.Url("/ch1")));
    EXPECT_EQ(Form1->Edit1.Text(), server.Url("/ch1"));
    EXPECT_EQ(server.Requests("/ch0"), 0);
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace

namespace {

// A channel file from a Shift_JIS system: the entry shows and loads as the
// text it is, and the file keeps its bytes.
TEST_F(ZappingTest, AShiftJisEntryLoadsAsItsTextAndKeepsItsBytes)
{
    const std::string encoded = "/%E6%97%A5%E6%9C%AC";  // 日本 in UTF-8, as the engine sends it
    server.Page("/日本", "<p>nihon</p>");
    server.Page("/ascii", "<p>ascii</p>");
    const std::string shiftJis = server.Url("/\x93\xfa\x96\x7b");
    const std::string file = "2\r\n" + shiftJis + "\r\n" + server.Url("/ascii") + "\r\n";
    WriteBytes("urls.txt", file);
    Start();
    Form1->Show();
    ASSERT_TRUE(Loaded(DefaultURL));
    Press("1");
    ASSERT_TRUE(Loaded(server.Url("/ascii")));

    Press("0");  // channel 00
    EXPECT_EQ(Form1->Edit1.Text(), shiftJis);
    EXPECT_EQ(Form1->Edit1.ShownText(), server.Url("/日本"));
    ASSERT_TRUE(Loaded(server.Url(encoded)));
    // The server decodes the path it was sent: the UTF-8 bytes of 日本, not
    // the Shift_JIS ones (which would decode to "\x93\xfa\x96\x7b").
    EXPECT_EQ(server.Requests("/日本"), 1);
    EXPECT_EQ(server.Requests("/\x93\xfa\x96\x7b"), 0);
    EXPECT_EQ(Form1->Edit1.Text(), server.Url(encoded));
    EXPECT_EQ(Form1->ListBox1.Items.Get(0), shiftJis);

    Form1->Close();
    const std::string head = "100\r\n" + shiftJis + "\r\n" + server.Url("/ascii") + "\r\n \r\n";
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, head.size()), head);
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace

namespace {

// Channel 00 is a link to a film's file itself, channel 01 a page playing
// it with sound; channel 02's entry is empty, and channel 03 lies past the
// file's count (a single blank).
class ChannelScreenTest : public ZappingTest {
protected:
    void SetUp() override
    {
        const std::string file = "film.webm";  // in the working folder
        ASSERT_TRUE(
            MakeMedia("videotestsrc num-buffers=300 ! video/x-raw,width=160,height=120,framerate=30/1 ! "
                      "vp8enc deadline=1 ! webmmux name=mux ! filesink location=" +
                          file + " audiotestsrc num-buffers=430 ! audioconvert ! vorbisenc ! mux.",
                      file));
        server.Resource("/film.webm", "video/webm", ReadBytes(file));
        server.Page("/film", "<title>film</title><video autoplay loop src='/film.webm'></video>");
        WriteBytes("urls.txt",
                   "3\r\n" + server.Url("/film.webm") + "\r\n" + server.Url("/film") + "\r\n\r\n");
        Start();
        Form1->Show();
        ASSERT_TRUE(Loaded(DefaultURL));
    }

    bool Playing(const std::string& video)
    {
        return PumpUntil([&] { return Evaluate("(" + video + ").currentTime > 0.5") == "true"; }, 20s,
                         "the film to play");
    }
};

TEST_F(ChannelScreenTest, AnEmptyChannelIsDarkAndSilent)
{
    for (forms::TButton* empty : {&Form1->Button7, &Form1->Button8}) {  // "2" and "3"
        SCOPED_TRACE(empty->Caption());
        Press("1");  // the film
        ASSERT_TRUE(Loaded(server.Url("/film")));
        ASSERT_TRUE(Playing("document.querySelector('video')"));
        const int film = server.Requests("/film") + server.Requests("/film.webm");

        empty->Click();
        ASSERT_TRUE(Loaded("about:blank"));
        EXPECT_EQ(Evaluate("document.querySelectorAll('video, audio').length"), "0");
        GdkRGBA background{};
        webkit_web_view_get_background_color(View(), &background);
        EXPECT_EQ(background.red + background.green + background.blue, 0);
        EXPECT_EQ(server.Requests("/film") + server.Requests("/film.webm"), film);
        EXPECT_EQ(Form1->Edit1.ShownText(), "about:blank");
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(ChannelScreenTest, AChannelThatIsAFilmsFilePlaysIt)
{
    Press("2");  // then "0"
    ASSERT_TRUE(Loaded("about:blank"));
    Press("0");
    ASSERT_TRUE(Loaded(server.Url("/film.webm")));
    // The engine's own player, not the program's error page.
    EXPECT_TRUE(Playing("document.querySelector('video')"));
    EXPECT_EQ(Form1->Edit1.ShownText(), server.Url("/film.webm"));
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace

namespace {

// The pages of channels 01 and 02 (00 is the start page's own address).
class QuickZapTest : public ZappingTest {
protected:
    int ended = 0;  // web processes ended

    void SetUp() override
    {
        server.Page("/one", "<title>one</title>");
        server.Page("/two", "<title>two</title>");
        WriteBytes("urls.txt",
                   "3\r\nabout:blank\r\n" + server.Url("/one") + "\r\n" + server.Url("/two") + "\r\n");
        Start();
        Form1->Show();
    }

    void WatchEnds()
    {
        g_signal_connect(View(), "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                             ++static_cast<QuickZapTest*>(self)->ended;
                         }),
                         this);
    }

    // Waits for `url` to be on show, noting the first other address the
    // address box held meanwhile.
    bool LoadedShowingOnly(const std::string& url, std::string& strayed)
    {
        return PumpUntil(
            [&] {
                if (strayed.empty() && Form1->Edit1.Text() != url) strayed = Form1->Edit1.Text();
                return !webkit_web_view_is_loading(View()) && ViewUri() == url;
            },
            20s, url + " on show");
    }
};

// The engine is made, and the start page asked for, at the first turn after
// the window is on screen; a channel pressed before the start page is done
// keeps the box, however late the start page finishes.
TEST_F(QuickZapTest, AChannelPressedWhileTheStartPageLoadsKeepsItsAddress)
{
    ASSERT_TRUE(PumpUntil([&] { return Probe().NavigationPending(); }, 20s, "the start page asked for"));
    Press("1");
    std::string strayed;
    ASSERT_TRUE(LoadedShowingOnly(server.Url("/one"), strayed));
    EXPECT_EQ(strayed, "");
    EXPECT_EQ(Form1->Edit1.ShownText(), server.Url("/one"));
}

// Zapping on before a page has begun is no page holding the viewer: the
// web process stays, and the last press wins.
TEST_F(QuickZapTest, TwoQuickPressesShowTheSecondInTheSameWebProcess)
{
    ASSERT_TRUE(Loaded(DefaultURL));
    WatchEnds();
    for (int time = 1; time <= 3; ++time) {
        SCOPED_TRACE("time " + std::to_string(time));
        Press("1");
        Press("2");  // in the same turn
        std::string strayed;
        ASSERT_TRUE(LoadedShowingOnly(server.Url("/two"), strayed));
        EXPECT_EQ(strayed, "");
        Press("0");  // the start page again
        ASSERT_TRUE(Loaded(DefaultURL));
    }
    EXPECT_EQ(ended, 0);
}

}  // namespace

namespace {

// What the X server shows over the pane, as a screenshot would: the colours
// at a grid of points inside it, away from its edges.
std::vector<std::array<guint8, 3>> ScreenOverPane(Gtk::Widget& pane)
{
    std::vector<std::array<guint8, 3>> colours;
    GdkWindow* window = pane.get_window() ? pane.get_window()->gobj() : nullptr;
    if (!window) return colours;
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    const Gtk::Allocation area = pane.get_allocation();
    if (!pane.get_has_window()) {
        x += area.get_x();
        y += area.get_y();
    }
    const forms::GObjectPtr<GdkPixbuf> shot(
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, area.get_width(), area.get_height()));
    if (!shot) return colours;
    const guint8* pixels = gdk_pixbuf_get_pixels(shot.get());
    const int stride = gdk_pixbuf_get_rowstride(shot.get());
    const int channels = gdk_pixbuf_get_n_channels(shot.get());
    for (int row = 1; row < 5; ++row)
        for (int column = 1; column < 5; ++column) {
            const guint8* at =
                pixels + row * area.get_height() / 5 * stride + column * area.get_width() / 5 * channels;
            colours.push_back({at[0], at[1], at[2]});
        }
    return colours;
}

// Every point of the pane shows `colour`.
bool PaneShows(Gtk::Widget& pane, std::array<guint8, 3> colour)
{
    const auto colours = ScreenOverPane(pane);
    return !colours.empty() && std::all_of(colours.begin(), colours.end(), [&](const auto& seen) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(seen[i] - colour[i]) > 16) return false;
        return true;
    });
}

constexpr std::array<guint8, 3> kBlack{0, 0, 0};
constexpr std::array<guint8, 3> kYellow{255, 255, 0};
constexpr std::array<guint8, 3> kBlue{0, 128, 255};
constexpr std::array<guint8, 3> kGreen{0, 192, 0};

std::string Filled(const char* colour)
{
    return std::string("<title>") + colour + "</title><body style='background:" + colour + "; margin:0'>";
}

// Channel 01 is bright, 02 a blue page whose server takes its time, 03 a
// green page that answers at once, and 04 a place within 03's page (00 is
// the start page's, on show first).
class ZapScreenTest : public ZappingTest {
protected:
    static constexpr auto kSlowAnswer = 6s;

    void SetUp() override
    {
        server.Page("/bright", Filled("#ffff00"));
        server.Page("/slow", Filled("#0080ff"));
        server.Delay("/slow", kSlowAnswer);
        server.Page("/quick",
                    Filled("#00c000") + "<div id='part' style='margin-top:3000px; height:10px'></div>");
        WriteBytes("urls.txt", "5\r\n" + DefaultURL + "\r\n" + server.Url("/bright") + "\r\n" +
                                   server.Url("/slow") + "\r\n" + server.Url("/quick") + "\r\n" +
                                   server.Url("/quick#part") + "\r\n");
        Start();
        Form1->Show();
        ASSERT_TRUE(Loaded(DefaultURL));
    }

    bool Shows(std::array<guint8, 3> colour, const std::string& what, std::chrono::milliseconds within = 20s)
    {
        return PumpUntil([&] { return PaneShows(Pane().Widget(), colour); }, within, what);
    }
};

TEST_F(ZapScreenTest, AZapIsDarkAtOnceUntilTheNextPageComes)
{
    Press("1");
    ASSERT_TRUE(Loaded(server.Url("/bright")));
    ASSERT_TRUE(Shows(kYellow, "the bright page on screen"));

    // The slow channel's server holds its answer: the page left is gone
    // from the screen long before the answer.
    const auto pressed = std::chrono::steady_clock::now();
    Press("2");
    ASSERT_TRUE(Shows(kBlack, "the pane dark", kSlowAnswer / 2));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, kSlowAnswer);
    EXPECT_EQ(Form1->Edit2.Text(), "02");
    ASSERT_TRUE(Loaded(server.Url("/slow")));
    EXPECT_TRUE(Shows(kBlue, "the slow channel's page"));
    EXPECT_FALSE(Probe().Dark());
    EXPECT_EQ(server.Requests("/slow"), 1);

    // A channel that answers at once shows its page, with no dark left; a
    // channel within that page moves there and stays lit, also by the
    // arrow, whose second request for the address replaces its first.
    const std::vector<std::pair<std::string, std::function<void()>>> zaps = {
        {"key 3", [] { Press("3"); }},
        {"key 4, within the page", [] { Press("4"); }},
        {"arrow down", [] { Form1->UpDown1.Step(forms::TUDBtnType::btPrev); }},
        {"arrow up, within the page", [] { Form1->UpDown1.Step(forms::TUDBtnType::btNext); }},
    };
    for (const auto& [what, zap] : zaps) {
        SCOPED_TRACE(what);
        zap();
        ASSERT_TRUE(
            PumpUntil([&] { return !webkit_web_view_is_loading(View()) && ViewUri() == Form1->Edit1.Text(); },
                      20s, "the channel on show"));
        EXPECT_TRUE(PumpUntil([&] { return !Probe().Dark() && PaneShows(Pane().Widget(), kGreen); }, 20s,
                              "the quick channel's page lit"));
    }
    EXPECT_EQ(Form1->Edit2.Text(), "04");
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
