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

}  // namespace
