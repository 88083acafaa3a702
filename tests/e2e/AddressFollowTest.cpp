// The address box follows the document on show, and never writes over what
// the viewer is typing.

#include "support/EngineWindowTest.h"

#include <vector>

namespace {

using namespace std::chrono_literals;

// One page at 127.0.0.1 that answers only when released: a slow page.
class HeldPage {
public:
    // Port 0 lets the system pick a free port, so the address can only be built after listening,
    // from the port the server reports.
    HeldPage() : server_(soup_server_new(nullptr, nullptr))
    {
        soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
        GSList* uris = soup_server_get_uris(server_);
        url_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) + "/slow";
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        soup_server_add_handler(server_, "/slow", Hold, this, nullptr);
    }
    ~HeldPage()
    {
        soup_server_disconnect(server_);
        g_object_unref(server_);
    }
    HeldPage(const HeldPage&) = delete;
    HeldPage& operator=(const HeldPage&) = delete;

    const std::string& Url() const { return url_; }
    bool Asked() const { return !held_.empty(); }
    void Release()
    {
        // Static because SOUP_MEMORY_STATIC hands libsoup the bytes without a copy, and they are
        // sent after this function has returned. The length leaves out the closing zero.
        static const char page[] = "<p>slow, at last</p>";
        for (SoupServerMessage* message : held_) {
            soup_server_message_set_status(message, 200, nullptr);
            soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, page, sizeof page - 1);
            soup_server_message_unpause(message);
        }
        held_.clear();
    }

private:
    // Runs in the main loop when the request arrives. Pausing keeps libsoup from sending a
    // response once the handler returns; the message then waits in held_, which is what Asked()
    // looks at, until Release() fills it in and unpauses it.
    static void Hold(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self)
    {
        soup_server_message_pause(message);
        static_cast<HeldPage*>(self)->held_.push_back(message);
    }

    SoupServer* server_;
    std::string url_;
    std::vector<SoupServerMessage*> held_;
};

class AddressFollowTest : public EngineWindowTest {
protected:
    // Waits for the start page too, so that its load cannot still move the address box once a test
    // begins typing. A failed ASSERT leaves only this function, not the calling test.
    void ShowWindow()
    {
        Start();
        MainForm().Show();
        ASSERT_TRUE(PumpUntil([] { return MainForm().Window().get_mapped(); }, 5s));
        ASSERT_TRUE(Loaded(StartAddress()));
    }
    // Polls, since the box follows the engine's signals some time after the action that caused
    // them. The failure is reported here with both texts, so callers only need to stop on false.
    bool BoxShows(const std::string& text)
    {
        const bool shown = PumpUntil([&] { return AddressBox().ShownText() == text; }, 20s);
        if (!shown)
            ADD_FAILURE() << "address box shows \"" << AddressBox().ShownText() << "\", not \"" << text
                          << "\"";
        return shown;
    }
    void RunInPage(const std::string& script)
    {
        bool done = false;
        webkit_web_view_evaluate_javascript(
            View(), script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer finished) {
                // The finish call returns a value the caller owns, or null when the script failed.
                // Either way the result is dropped and `done` is set; tests judge a script by what
                // the box shows.
                if (JSCValue* value =
                        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
                    g_object_unref(value);
                *static_cast<bool*>(finished) = true;
            },
            &done);
        // The callback points at `done`: wait for it whatever happens.
        while (!done) PumpUntil([&] { return done; }, 20s);
    }
};

// /typed redirects to /landed, so the text typed and the address reached differ: finding /landed
// in the box at the end proves that it follows the document again and did not just keep what was
// typed.
TEST_F(AddressFollowTest, TypingWhileASlowPageFinishesKeepsExactlyTheTypedText)
{
    HeldPage slow;
    server.Redirect("/typed", "/landed");
    server.Page("/landed", "<p>landed</p>");
    ShowWindow();
    AddressBox().Type(slow.Url());
    Key("Go").Click();
    ASSERT_TRUE(PumpUntil([&] { return slow.Asked(); }, 20s));

    // The viewer starts on the next address while the slow page is out.
    const std::string typed = server.Url("/typed");
    AddressBox().Type(typed);
    // The order matters: the new text must be in the box before the slow page is let go, so that
    // the page's finish is what could overwrite it.
    slow.Release();
    ASSERT_TRUE(Loaded(slow.Url()));
    EXPECT_EQ(AddressBox().Text(), typed);
    EXPECT_EQ(AddressBox().ShownText(), typed);

    // Sending it makes the box follow the page again.
    Key("Go").Click();
    ASSERT_TRUE(Loaded(server.Url("/landed")));
    EXPECT_TRUE(BoxShows(server.Url("/landed")));
    EXPECT_EQ(server.Requests("/typed"), 1);
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(AddressFollowTest, SameDocumentStepsReachTheBox)
{
    server.Page("/doc", "<p>one document</p>");
    ShowWindow();
    AddressBox().Type(server.Url("/doc"));
    Key("Go").Click();
    ASSERT_TRUE(Loaded(server.Url("/doc")));
    ASSERT_TRUE(BoxShows(server.Url("/doc")));

    // pushState and a new hash both add a history entry without loading a document, so no load
    // tells the box to change. Each step is awaited before the next, which gives the history /doc,
    // /doc?second, /doc?second#third.
    RunInPage("history.pushState(null, '', '/doc?second')");
    ASSERT_TRUE(BoxShows(server.Url("/doc?second")));
    RunInPage("location.hash = 'third'");
    ASSERT_TRUE(BoxShows(server.Url("/doc?second#third")));

    Key("戻る").Click();  // 戻る
    ASSERT_TRUE(BoxShows(server.Url("/doc?second")));
    Key("戻る").Click();  // 戻る
    ASSERT_TRUE(BoxShows(server.Url("/doc")));
    Key("進む").Click();  // 進む
    ASSERT_TRUE(BoxShows(server.Url("/doc?second")));
    EXPECT_EQ(server.Requests("/doc"), 1);  // all within the one document
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
