// The real web engine in the pane, against pages served on 127.0.0.1.

#include "support/Click.h"
#include "support/PaneTest.h"

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

using WebKitPaneTest = PaneTest;

TEST_F(WebKitPaneTest, NavigationFinishesOnceAndReportsTheLocation)
{
    server.Page("/a", "<title>A</title><p>page a</p>");
    pane.Navigate(core::Utf8ToWide(server.Url("/a")));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(RoundTrip());  // after a second completion, if one came
    EXPECT_EQ(reported, std::vector<std::string>{server.Url("/a")});
    EXPECT_EQ(Location(), server.Url("/a"));
    EXPECT_EQ(server.Requests("/a"), 1);
}

// A page that stops its own load while a picture still comes in is on show
// and done: it is reported, once.
TEST_F(WebKitPaneTest, APageThatStopsItsOwnLoadIsReportedOnce)
{
    server.Hang("/picture");
    server.Page("/a", "<img src='/picture'><script>setTimeout(() => window.stop(), 50)</script>");
    pane.Navigate(core::Utf8ToWide(server.Url("/a")));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(RoundTrip());
    EXPECT_EQ(reported, std::vector<std::string>{server.Url("/a")});
}

TEST_F(WebKitPaneTest, ANewPaneNeverReportsAnEmptyLocation)
{
    // As at start-up: the first address, and at once another one, while the
    // engine is still starting its web process.
    server.Page("/a", "<p>page a</p>");
    pane.Navigate(u"about:blank");
    pane.Navigate(core::Utf8ToWide(server.Url("/a")));
    ASSERT_TRUE(PumpUntil([&] { return !reported.empty() && reported.back() == server.Url("/a"); }, 20s));
    for (const std::string& location : reported) EXPECT_FALSE(location.empty());
}

TEST_F(WebKitPaneTest, AddressesWithoutSchemeAndWithBlanksAreFixedUp)
{
    server.Page("/a", "<p>a</p>");
    const std::string typed = "  " + server.Url("/a").substr(7) + " ";  // "  127.0.0.1:port/a "
    pane.Navigate(core::Utf8ToWide(typed));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/a"));
}

// As a television's empty channel: a dark screen of the pane's own, that
// asks nothing of anyone and is a step in the history like any other.
TEST_F(WebKitPaneTest, AnEmptyOrBlankAddressShowsADarkScreen)
{
    server.Page("/a", "<p>a</p>");
    for (const std::u16string blank : {u"", u" ", u" \t "}) {
        Open(server.Url("/a"));
        ASSERT_TRUE(WaitForCompletion());
        pane.Navigate(blank);
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_EQ(Location(), "about:blank");
        GdkRGBA background{};
        webkit_web_view_get_background_color(probe.ViewMadeNow(), &background);
        EXPECT_TRUE(background.red == 0 && background.green == 0 && background.blue == 0 &&
                    background.alpha == 1);
        EXPECT_EQ(Evaluate("document.documentElement.textContent"), "");
    }
    EXPECT_EQ(server.Requests("/a"), 3);
    ASSERT_TRUE(webkit_web_view_can_go_back(probe.ViewMadeNow()));
    pane.GoBack();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/a"));
    GdkRGBA background{};
    webkit_web_view_get_background_color(probe.ViewMadeNow(), &background);
    EXPECT_EQ(background.red, 1);  // a page's own white beneath it again
}

TEST_F(WebKitPaneTest, HistoryStepsAndReloadEachReportCompletion)
{
    server.Page("/1", "<p>one</p>");
    server.Page("/2", "<p>two</p>");
    pane.Navigate(core::Utf8ToWide(server.Url("/1")));
    ASSERT_TRUE(WaitForCompletion());
    pane.Navigate(core::Utf8ToWide(server.Url("/2")));
    ASSERT_TRUE(WaitForCompletion());
    pane.GoBack();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/1"));
    pane.GoForward();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/2"));
    const int before = server.Requests("/2");
    pane.Refresh();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(server.Requests("/2"), before + 1);
    EXPECT_EQ(completions, 5);

    pane.GoForward();  // nothing ahead: nothing happens, nothing breaks
    ASSERT_TRUE(RoundTrip());
    EXPECT_FALSE(webkit_web_view_is_loading(probe.ViewMadeNow()));
    EXPECT_EQ(completions, 5);
    EXPECT_EQ(Location(), server.Url("/2"));
}

TEST_F(WebKitPaneTest, FailedLoadReportsTheAddressThatFailed)
{
    // A port nobody listens on: bind one, note it, close it.
    std::string dead;
    {
        LocalServer gone;
        dead = gone.Url("/nothing");
    }
    pane.Navigate(core::Utf8ToWide(dead));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), dead);
}

TEST_F(WebKitPaneTest, SameDocumentNavigationIsReportedToo)
{
    server.Page("/f", "<p id=x>f</p><script>setTimeout(() => { location.hash = 'x'; }, 300);</script>");
    pane.Navigate(core::Utf8ToWide(server.Url("/f")));
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/f#x"));
}

TEST_F(WebKitPaneTest, LinkForANewWindowLoadsInThisPane)
{
    server.Page("/links",
                "<style>a{display:block;width:100vw;height:100vh}</style>"
                "<a href='/target' target='_blank'>open</a>");
    server.Page("/target", "<p>target</p>");
    pane.Navigate(core::Utf8ToWide(server.Url("/links")));
    ASSERT_TRUE(WaitForCompletion());
    // The link is laid out where the click will land.
    ASSERT_EQ(Evaluate("document.elementFromPoint(100, 100).tagName"), "A");

    // A person's click on the link.
    ClickAt(GTK_WIDGET(probe.ViewMadeNow()), 100, 100);
    ASSERT_TRUE(PumpUntil([&] { return server.Requests("/target") > 0; }, 20s));
    ASSERT_TRUE(PumpUntil([&] { return Location() == server.Url("/target"); }, 20s));
}

}  // namespace

namespace {

TEST_F(WebKitPaneTest, TheReportedAddressNeverHoldsLineBreaksOrTabs)
{
    // The engine parses a loadable address without them, but reports one it
    // cannot parse (here a host with blanks) exactly as it was given.
    server.Page("/page", "<p>page</p>");
    struct Case {
        std::string sent, reported;
    };
    const Case cases[] = {
        {server.Url("/pa") + "\r\n\tge", server.Url("/page")},
        {"http://first line\r\nsecond\tline/", "http://first linesecondline/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        pane.Navigate(core::Utf8ToWide(c.sent));
        ASSERT_TRUE(PumpUntil([&] { return !reported.empty() && reported.back() == c.reported; }, 20s))
            << (reported.empty() ? "" : reported.back());
        EXPECT_EQ(Location(), c.reported);
    }
    EXPECT_EQ(server.Requests("/page"), 1);
}

}  // namespace

namespace {

TEST(WebKitPaneStartTest, ANavigationBeforeTheWindowShowsWaitsForItAndTheLastOneWins)
{
    // The window's first appearance does not wait for the engine's first
    // load: what is asked for while the window is hidden loads once it shows.
    // Nothing here asks the pane for its engine before then.
    LocalServer server;
    server.Page("/first", "<p>first</p>");
    server.Page("/last", "<p>last</p>");
    server.Page("/next", "<p>next</p>");
    forms::TForm form{nullptr, {"Pane", {0, 0, 800, 600}}};
    browser::WebKitPane pane{form.Client(),
                             {0, 0, 800, 600},
                             0,
                             std::make_shared<browser::EngineContext>(EngineSettingsFromEnvironment())};
    std::vector<std::string> reported;
    pane.OnDownloadComplete = [&](forms::TObject*) {
        reported.push_back(core::WideToUtf8(pane.LocationURL()));
    };

    // The engine's view, once made, is inside the pane's widget.
    auto engineMade = [&] {
        bool found = false;
        gtk_container_forall(
            GTK_CONTAINER(pane.Widget().gobj()),
            [](GtkWidget* child, gpointer data) {
                if (WEBKIT_IS_WEB_VIEW(child)) *static_cast<bool*>(data) = true;
            },
            &found);
        return found;
    };

    pane.Navigate(core::Utf8ToWide(server.Url("/first")));
    pane.Navigate(core::Utf8ToWide(server.Url("/last")));
    ASSERT_TRUE(PumpUntilIdle());  // what the loop had to do, done
    EXPECT_FALSE(engineMade());
    EXPECT_TRUE(reported.empty());

    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }, 20s, "the first completion"));
    EXPECT_TRUE(engineMade());
    // A later navigation, reported in its turn: nothing of the held ones
    // came between.
    pane.Navigate(core::Utf8ToWide(server.Url("/next")));
    ASSERT_TRUE(PumpUntil([&] { return reported.size() >= 2; }, 20s, "the next completion"));
    EXPECT_EQ(reported, (std::vector<std::string>{server.Url("/last"), server.Url("/next")}));
    EXPECT_EQ(server.Requests("/first"), 0);
    EXPECT_EQ(server.Requests("/last"), 1);
}

}  // namespace

namespace {

// The engine keeps the visitor's data where its settings say, made the
// user's alone, and makes nothing there before it starts. Its web cache on
// disk is in the cache folder.
TEST(WebKitPaneSettingsTest, TheEngineKeepsItsDataInTheFoldersItIsGivenOnceItStarts)
{
    TempDir root;
    browser::EngineSettings settings = EngineSettingsFromEnvironment();
    settings.dataFolder = (root.path() / "data" / "korvane").string();
    settings.cacheFolder = (root.path() / "cache" / "korvane").string();
    LocalServer server;
    server.Page("/cookie", "<title>cookie</title><script>document.cookie = 'kept=1; max-age=3600';</script>");
    forms::TForm form{nullptr, {"Pane", {0, 0, 800, 600}}};
    browser::WebKitPane pane{
        form.Client(), {0, 0, 800, 600}, 0, std::make_shared<browser::EngineContext>(settings)};
    int completions = 0;
    pane.OnDownloadComplete = [&](forms::TObject*) { ++completions; };

    pane.Navigate(core::Utf8ToWide(server.Url("/cookie")));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_FALSE(std::filesystem::exists(root.path() / "data"));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "cache"));

    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return completions > 0; }, 20s, "the page with the cookie"));
    const std::filesystem::path cookies = std::filesystem::path(settings.dataFolder) / "cookies.sqlite";
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(cookies); }, 20s, "the cookie file"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(settings.cacheFolder) / "content-filters"));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(settings.cacheFolder) / "WebKitCache"));
    for (const std::string& folder : {settings.dataFolder, settings.cacheFolder}) {
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

}  // namespace

namespace {

// A page seen before, shown by a web process that has not seen it (one
// started afresh: after the page was set aside and dropped, a crash, the
// next start): the site is asked again only for what it said not to keep.
TEST(DiskCacheTest, APageSeenBeforeAsksTheSiteOnlyForWhatIsNotCached)
{
    TempDir root;
    browser::EngineSettings settings = EngineSettingsFromEnvironment();
    settings.dataFolder = (root.path() / "data").string();
    settings.cacheFolder = (root.path() / "cache").string();
    const auto context = std::make_shared<browser::EngineContext>(settings);
    LocalServer server;
    const std::map<std::string, std::string> kept{{"Cache-Control", "max-age=3600"}};
    server.Resource("/style.css", "text/css", "body { color: #123; }", kept);
    server.Resource("/script.js", "text/javascript", "var seen = 1;", kept);
    server.Resource("/picture.svg", "image/svg+xml",
                    "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>", kept);
    server.Resource("/fresh.js", "text/javascript", "var fresh = 1;", {{"Cache-Control", "no-store"}});
    server.Page("/channel",
                "<link rel=stylesheet href=/style.css><script src=/script.js></script>"
                "<script src=/fresh.js></script><img src=/picture.svg>");

    // Two panes of one engine: the second one's web process has seen nothing.
    forms::TForm form{nullptr, {"Panes", {0, 0, 800, 600}}};
    int completions = 0;
    std::vector<std::unique_ptr<browser::WebKitPane>> panes;
    for (int left : {0, 400}) {
        panes.push_back(std::make_unique<browser::WebKitPane>(form.Client(),
                                                              forms::TBounds{left, 0, 400, 600}, 0, context));
        panes.back()->OnDownloadComplete = [&](forms::TObject*) { ++completions; };
    }
    form.Show();
    for (const auto& pane : panes) {
        const int before = completions;
        pane->Navigate(core::Utf8ToWide(server.Url("/channel")));
        ASSERT_TRUE(PumpUntil([&] { return completions > before; }, 20s, "the page in a pane"));
    }
    EXPECT_EQ(server.Requests("/channel"), 2);
    EXPECT_EQ(server.Requests("/fresh.js"), 2);
    for (const char* resource : {"/style.css", "/script.js", "/picture.svg"})
        EXPECT_EQ(server.Requests(resource), 1) << resource;
}

}  // namespace
