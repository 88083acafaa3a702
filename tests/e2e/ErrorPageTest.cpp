// Every page the pane cannot show gives the program's own short page in
// Japanese, naming the address and the reason; it is reported once.

#include "support/PaneTest.h"

#include "forms/Messages.h"

namespace {

using namespace std::chrono_literals;

class ErrorPageTest : public PaneTest {
protected:
    // Loads `url`, which fails; checks the page on show names it and `reason`.
    void ExpectErrorPage(const std::string& url, const std::string& reason)
    {
        SCOPED_TRACE(url);
        const int before = completions;
        Open(url);
        ASSERT_TRUE(WaitForCompletion());
        ASSERT_TRUE(RoundTrip());  // after a second completion, if one came
        EXPECT_EQ(completions, before + 1);
        EXPECT_EQ(Location(), url);
        EXPECT_EQ(reported.back(), url);
        EXPECT_EQ(Evaluate("document.title"), forms::messages::PageCannotBeShown());
        const std::string text = Evaluate("document.body.innerText");
        EXPECT_NE(text.find(url), std::string::npos) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
    }
};

TEST_F(ErrorPageTest, FailuresShowTheProgramsOwnPage)
{
    std::string dead;
    {
        LocalServer gone;
        dead = gone.Url("/nothing");
    }
    ExpectErrorPage(dead, forms::messages::ConnectionRefused());
    ExpectErrorPage("nosuchscheme://somewhere/x", forms::messages::AddressCannotBeShown());

    // And the next navigation works as ever.
    server.Page("/a", "<title>a</title>");
    Open(server.Url("/a"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/a"));
    EXPECT_EQ(Evaluate("document.title"), "a");
}

TEST_F(ErrorPageTest, AnAddressIsTextNotMarkup)
{
    std::string dead;
    {
        LocalServer gone;
        dead = gone.Url("/x?<b>bold</b>");
    }
    Open(dead);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Evaluate("document.getElementsByTagName('b').length"), "0");
    EXPECT_NE(Evaluate("document.body.innerText").find("bold"), std::string::npos);
}

TEST_F(ErrorPageTest, AnUntrustedCertificateIsRefused)
{
    LocalServer secure(LocalServer::Scheme::Https);
    secure.Page("/secret", "<title>secret</title><p>not to be shown</p>");
    ExpectErrorPage(secure.Url("/secret"), forms::messages::CertificateUntrusted());
    EXPECT_EQ(secure.Requests("/secret"), 0);
    EXPECT_EQ(Evaluate("document.body.innerText").find("not to be shown"), std::string::npos);
}

// A server may send a page on only to another page on the web. Each other
// kind of address it names shows the program's page with that kind's own
// reason, once. The engine ends the web process that is sent to a local
// file, with no word of where it was sent: the page is asked for once more
// in a fresh process, and then no more.
TEST_F(ErrorPageTest, ARedirectOffTheWebShowsItsOwnReason)
{
    namespace messages = forms::messages;
    const struct {
        std::string target;
        std::string reason;
        int asked;   // times the server is asked for the page, at most
        int deaths;  // web processes ended, at most
    } cases[] = {
        {"data:text/html,<title>data</title>", messages::RedirectToPageContent("data"), 1, 0},
        {"javascript:'script'", messages::RedirectToScript(), 1, 0},
        {"blob:" + server.Url("/") + "0a1b2c3d-0000-4000-8000-000000000000",
         messages::RedirectToPageContent("blob"), 1, 0},
        {"about:blank", messages::RedirectToLocalAddress("about"), 1, 0},
        {"webkit://gpu", messages::RedirectToLocalAddress("webkit"), 1, 0},
        {"file:///etc/passwd", messages::PageEndsOnEachAnswer(), 2, 2},
    };
    int terminations = 0;
    const gulong watch = g_signal_connect(probe.ViewMadeNow(), "web-process-terminated",
                                          G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                                         gpointer count) { ++*static_cast<int*>(count); }),
                                          &terminations);
    int n = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.target);
        const std::string path = "/away" + std::to_string(n++);
        server.RedirectAway(path, each.target);
        const int before = completions;
        const int ended = terminations;
        Open(server.Url(path));
        ASSERT_TRUE(WaitForCompletion());
        ASSERT_TRUE(RoundTrip());  // after a second completion, if one came
        EXPECT_EQ(completions, before + 1);
        EXPECT_EQ(Evaluate("document.title"), messages::PageCannotBeShown());
        const std::string text = Evaluate("document.body.innerText");
        EXPECT_NE(text.find(each.reason), std::string::npos) << text;
        EXPECT_GE(server.Requests(path), 1);
        EXPECT_LE(server.Requests(path), each.asked);
        EXPECT_LE(terminations - ended, each.deaths);
    }
    g_signal_handler_disconnect(probe.ViewMadeNow(), watch);
}

}  // namespace
