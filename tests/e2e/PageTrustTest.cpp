// A page never gets the pane further than its own rules allow: a request for
// a new window opens only the web, an address whose user info hides its
// real host is refused, and the engine's data stays the user's alone.

#include "support/Click.h"
#include "support/PaneTest.h"
#include "support/ScreenInput.h"

#include "forms/Messages.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace {

using namespace std::chrono_literals;

class PageTrustTest : public PaneTest {
protected:
    // Shows `html` and waits until its script runs.
    void Show(const std::string& path, const std::string& html)
    {
        server.Page(path, html);
        Open(server.Url(path));
        ASSERT_TRUE(WaitForCompletion());
        ASSERT_EQ(Evaluate("document.readyState"), "complete");
    }
};

// Each way a page asks for a new window, to each local address: the upper
// half of the page asks for the local one, the lower half for a web page
// that comes after it. Only the web page is ever loaded.
TEST_F(PageTrustTest, ANewWindowNeverOpensALocalFileOrAPageOfScript)
{
    const std::string local[] = {"file:///etc/passwd", "file:///proc/self/cwd/urls.txt",
                                 "data:text/html,<title>data</title><p>from data</p>",
                                 "javascript:'from script'"};
    struct Way {
        const char* name;
        std::string (*element)(const std::string& address);
    };
    const Way ways[] = {
        {"target=_blank",
         [](const std::string& address) { return "<a href=\"" + address + "\" target=_blank>x</a>"; }},
        {"window.open",
         [](const std::string& address) {
             return "<a href=# onclick=\"window.open('" + address + "'); return false\">x</a>";
         }},
    };
    server.Page("/after", "<title>after</title>");
    int n = 0;
    for (const Way& way : ways) {
        for (const std::string& address : local) {
            SCOPED_TRACE(std::string(way.name) + " " + address);
            const std::string path = "/opener" + std::to_string(n++);
            Show(path, "<style>body{margin:0}a{display:block;width:100vw;height:50vh}</style>" +
                           way.element(address) + way.element(server.Url("/after")));
            const int after = server.Requests("/after");
            ClickAt(GTK_WIDGET(pane.View()), 100, 100);
            ClickAt(GTK_WIDGET(pane.View()), 100, 450);
            ASSERT_TRUE(PumpUntil([&] { return server.Requests("/after") > after; }, 20s));
            ASSERT_TRUE(
                PumpUntil([&] { return !reported.empty() && reported.back() == server.Url("/after"); }, 20s));
            EXPECT_EQ(Evaluate("document.title"), "after");
            for (const std::string& location : reported) {
                EXPECT_TRUE(location.rfind("http://", 0) == 0) << location;
            }
        }
    }
    EXPECT_EQ(Evaluate("document.body.innerText").find("root:"), std::string::npos);
}

TEST_F(PageTrustTest, AnAddressWithUserInfoIsRefusedNamingTheRealHost)
{
    server.Page("/page", "<title>page</title>");
    const std::string host = server.Url("").substr(7);  // 127.0.0.1:port
    const std::string address = "http://accounts.bank.example%2Fsignin%2F@" + host + "/page";
    Open(address);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(server.Requests("/page"), 0);
    EXPECT_EQ(Evaluate("document.title"), forms::messages::PageCannotBeShown());
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find(forms::messages::AddressHasUserInfo(host)), std::string::npos) << text;

    // A page's own link there is refused just the same.
    Show("/linking", "<title>linking</title>");
    const int before = completions;
    Evaluate("location.href = 'http://user:secret@" + host + "/page'; 'sent'");
    ASSERT_TRUE(PumpUntil([&] { return completions > before; }, 20s));
    EXPECT_EQ(server.Requests("/page"), 0);
    EXPECT_EQ(Evaluate("document.title"), forms::messages::PageCannotBeShown());
    EXPECT_NE(Evaluate("document.body.innerText").find(forms::messages::AddressHasUserInfo(host)),
              std::string::npos);
}

// A frame in the page that goes to an address with user info is refused by
// itself: it stays empty, and the page around it, its address in the box,
// stay as they were. Frames of another origin, sandboxed or not, in the
// markup or moved by their own script.
TEST_F(PageTrustTest, AFrameWithUserInfoLeavesThePageAndTheBoxAlone)
{
    LocalServer other;  // another port: another origin
    const std::string port = other.Url("").substr(other.Url("").rfind(':') + 1);
    const std::string hopTo = "http://y@127.0.0.1:" + port + "/inner";
    other.Page("/inner", "<title>inner</title>");
    other.Page("/hop", "<script>location.href = '" + hopTo + "'</script>");
    const std::string frames[][2] = {
        {"http://x@127.0.0.1:" + port + "/inner", ""},
        {"http://x@localhost:" + port + "/inner", " sandbox"},
        {"http://localhost:" + port + "/hop", " sandbox=allow-scripts"},
    };
    std::string html = "<title>top</title><p>top page</p>";
    for (const auto& frame : frames) html += "<iframe" + frame[1] + " src=\"" + frame[0] + "\"></iframe>";

    // Each frame's move, as the pane lets it go on to the engine.
    std::set<std::string> passed;
    const gulong watch = g_signal_connect(
        pane.View(), "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer seen) {
            if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
            WebKitURIRequest* request =
                webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
            static_cast<std::set<std::string>*>(seen)->insert(webkit_uri_request_get_uri(request));
            return FALSE;
        }),
        &passed);
    Show("/top", html);
    const int before = completions;
    ASSERT_TRUE(PumpUntil([&] { return passed.count(hopTo) > 0; }, 20s));
    ASSERT_TRUE(RoundTrip());
    g_signal_handler_disconnect(pane.View(), watch);
    for (const auto& frame : frames) EXPECT_EQ(passed.count(frame[0]), 1u) << frame[0];
    EXPECT_EQ(completions, before);
    EXPECT_EQ(Location(), server.Url("/top"));
    EXPECT_EQ(Evaluate("document.title"), "top");
    EXPECT_EQ(other.Requests("/inner"), 0);
    EXPECT_EQ(other.Requests("/hop"), 1);

    // The page's own move there is still refused, naming the real host.
    Evaluate("location.href = '" + hopTo + "'; 'sent'");
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), hopTo);
    EXPECT_NE(
        Evaluate("document.body.innerText").find(forms::messages::AddressHasUserInfo("127.0.0.1:" + port)),
        std::string::npos);
    EXPECT_EQ(other.Requests("/inner"), 0);
}

// The engine itself would show an empty page, saying nothing, for the
// program's own loads there: the viewer's address, and a page's request
// for a new window, which the pane loads (the engine drops a page's request
// for a port of its own list before it asks, as it drops the page's move).
TEST_F(PageTrustTest, ABlockedPortShowsTheErrorPageWithItsReason)
{
    const struct {
        std::string address;
        bool newWindow;
    } cases[] = {{"http://127.0.0.1:1/", false},
                 {"http://127.0.0.1:65535/", false},
                 {"http://127.0.0.1:65535/", true}};
    for (const auto& [address, newWindow] : cases) {
        SCOPED_TRACE(address + (newWindow ? " in a new window" : ""));
        if (newWindow) {
            Show("/opener",
                 "<style>body{margin:0}a{display:block;width:100vw;height:100vh}</style><a href='" + address +
                     "' target=_blank>x</a>");
            ClickAt(GTK_WIDGET(pane.View()), 100, 100);
        } else {
            Open(address);
        }
        ASSERT_TRUE(WaitForCompletion());
        EXPECT_EQ(Location(), address);
        EXPECT_EQ(Evaluate("document.title"), forms::messages::PageCannotBeShown());
        const std::string text = Evaluate("document.body.innerText");
        EXPECT_NE(text.find(forms::messages::RestrictedPort()), std::string::npos) << text;
    }

    // A step back to one of them is refused just the same.
    server.Page("/after", "<title>after</title>");
    Open(server.Url("/after"));
    ASSERT_TRUE(WaitForCompletion());
    pane.GoBack();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), "http://127.0.0.1:65535/");
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find(forms::messages::RestrictedPort()), std::string::npos) << text;
}

// A frame of the page on a blocked port (one the engine refuses itself, one
// it does not) changes neither the page nor its address in the box, also
// from inside a sandboxed frame of another site.
TEST_F(PageTrustTest, AFrameOnABlockedPortLeavesThePageAlone)
{
    LocalServer other;
    other.Page("/nest", "<title>nest</title><iframe src='http://127.0.0.1:65535/nested'></iframe>");
    const std::string frames[] = {
        "<iframe src='http://127.0.0.1:1/'></iframe>",
        "<iframe src='http://127.0.0.1:65535/'></iframe>",
        "<iframe sandbox='allow-scripts' src='" + other.Url("/nest") + "'></iframe>",
    };
    int n = 0;
    for (const std::string& frame : frames) {
        SCOPED_TRACE(frame);
        const std::string path = "/framing" + std::to_string(n++);
        const int before = completions;
        Show(path, "<title>framing</title>" + frame);
        ASSERT_TRUE(RoundTrip());
        EXPECT_EQ(completions, before + 1);
        EXPECT_EQ(Location(), server.Url(path));
        EXPECT_EQ(Evaluate("document.title"), "framing");
    }
}

TEST_F(PageTrustTest, TheEnginesFoldersAreTheUsersAlone)
{
    Show("/page", "<title>page</title>");
    for (const gchar* base : {g_get_user_cache_dir(), g_get_user_data_dir()}) {
        const std::string folder = std::string(base) + "/korvane";
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

// The stock actions of the context menus the view was about to show; none
// is shown.
struct ContextMenus {
    std::vector<std::set<WebKitContextMenuAction>> offered;

    static gboolean Record(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                           gpointer self)
    {
        std::set<WebKitContextMenuAction> actions;
        for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
            actions.insert(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
        static_cast<ContextMenus*>(self)->offered.push_back(actions);
        return TRUE;
    }
};

// The context menu offers to open only what the pane opens (a web
// address), and to save only what a download may come from: no item that
// does nothing.
TEST_F(PageTrustTest, TheContextMenuOffersOnlyWhatWorks)
{
    using Actions = std::set<WebKitContextMenuAction>;
    const Actions openLink{WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
                           WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW};
    const Actions saveLink{WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK};
    const Actions copyLink{WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD};
    const Actions openImage{WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW};
    const Actions saveImage{WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK};
    const std::string link = "<a style='display:block;width:100vw;height:100vh' href=";
    const std::string image = "<img style='display:block;width:100vw;height:100vh' src=";
    const std::string svg =
        "\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>\"";
    struct Case {
        const char* name;
        std::string html;
        Actions offered;
        Actions withheld;
    };
    const std::vector<Case> cases = {
        {"web link",
         link + "/after>x</a>",
         [&] {
             Actions all = openLink;
             all.insert(saveLink.begin(), saveLink.end());
             return all;
         }(),
         {}},
        {"data: link", link + "'data:text/plain,hello'>x</a>",
         [&] {
             Actions kept = saveLink;
             kept.insert(copyLink.begin(), copyLink.end());
             return kept;
         }(),
         openLink},
        {"blob: link",
         link + "'#'>x</a><script>document.querySelector('a').href = URL.createObjectURL(new "
                "Blob(['x']))</script>",
         saveLink, openLink},
        {"file: link", link + "'file:///etc/passwd'>x</a>", copyLink,
         [&] {
             Actions withheld = openLink;
             withheld.insert(saveLink.begin(), saveLink.end());
             return withheld;
         }()},
        {"web image",
         image + "/picture.svg>",
         [&] {
             Actions all = openImage;
             all.insert(saveImage.begin(), saveImage.end());
             return all;
         }(),
         {}},
        {"data: image", image + svg + ">", saveImage, openImage},
    };
    server.Page("/after", "<title>after</title>");
    server.Resource("/picture.svg", "image/svg+xml",
                    "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>");
    ContextMenus menus;
    const gulong handler =
        g_signal_connect(pane.View(), "context-menu", G_CALLBACK(&ContextMenus::Record), &menus);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show("/menu" + std::to_string(n++), "<style>body{margin:0}</style>" + c.html);
        const std::size_t before = menus.offered.size();
        ScreenClick(GTK_WIDGET(pane.View()), 100, 100, 3);
        ASSERT_TRUE(PumpUntil([&] { return menus.offered.size() > before; }, 20s, "the context menu"));
        const Actions& offered = menus.offered.back();
        for (const WebKitContextMenuAction action : c.offered) EXPECT_TRUE(offered.count(action)) << action;
        for (const WebKitContextMenuAction action : c.withheld) EXPECT_FALSE(offered.count(action)) << action;
    }
    g_signal_handler_disconnect(pane.View(), handler);
}

}  // namespace
