// The main window with the real web engine: a person types, clicks and zaps.

#include "support/Click.h"
#include "support/EngineWindowTest.h"

namespace {

using namespace std::chrono_literals;

class BrowsingTest : public EngineWindowTest {
protected:
    void ShowWindow()
    {
        Start();
        MainForm().Show();
        ASSERT_TRUE(PumpUntil([] { return MainForm().Window().get_mapped(); }, 5s));
    }
    bool BoxShows(const std::string& text)
    {
        const bool shown = PumpUntil([&] { return AddressBox().Text() == text; }, 20s);
        if (!shown)
            ADD_FAILURE() << "address box shows \"" << AddressBox().Text() << "\", not \"" << text << "\"";
        return shown;
    }
};

TEST_F(BrowsingTest, TypedAddressLoadsAndTheBoxShowsWhereThePaneLanded)
{
    server.Redirect("/old", "/new");
    server.Page("/new", "<p>new</p>");
    ShowWindow();
    AddressBox().Type(server.Url("/old"));
    Key("Go").Click();
    ASSERT_TRUE(Loaded(server.Url("/new")));
    ASSERT_TRUE(BoxShows(server.Url("/new")));
    EXPECT_EQ(server.Requests("/old"), 1);
}

TEST_F(BrowsingTest, LinksBackForwardAndReload)
{
    server.Page("/a", "<style>a{display:block;width:100vw;height:100vh}</style><a href='/b'>to b</a>");
    server.Page("/b", "<p>b</p>");
    ShowWindow();
    AddressBox().Type(server.Url("/a"));
    Key("Go").Click();
    ASSERT_TRUE(Loaded(server.Url("/a")));
    ASSERT_TRUE(BoxShows(server.Url("/a")));

    ClickAt(GTK_WIDGET(View()), 50, 50);  // the link inside the page
    ASSERT_TRUE(BoxShows(server.Url("/b")));

    Key("戻る").Click();  // 戻る
    ASSERT_TRUE(BoxShows(server.Url("/a")));
    Key("進む").Click();  // 進む
    ASSERT_TRUE(BoxShows(server.Url("/b")));

    const int before = server.Requests("/b");
    AddressBox().Type("typed over");
    Key("更新").Click();  // 更新
    ASSERT_TRUE(BoxShows(server.Url("/b")));
    EXPECT_EQ(server.Requests("/b"), before + 1);
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace

namespace {

TEST_F(BrowsingTest, AtStartThePageHasTheKeyboardFocusAndTheStartPageLoads)
{
    // The engine comes up once the window is on screen; the pane, first in
    // the tab order, still starts with the focus.
    ShowWindow();
    ASSERT_TRUE(PumpUntil(
        [] {
            GtkWidget* focus = gtk_window_get_focus(MainForm().Window().gobj());
            return focus && WEBKIT_IS_WEB_VIEW(focus);
        },
        20s));
    ASSERT_TRUE(Loaded(StartAddress()));
    EXPECT_EQ(AddressBox().Text(), StartAddress());
}

}  // namespace
