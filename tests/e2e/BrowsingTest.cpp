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
        Form1->Show();
        ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 5s));
    }
    bool BoxShows(const std::string& text)
    {
        const bool shown = PumpUntil([&] { return Form1->Edit1.Text() == text; }, 20s);
        if (!shown)
            ADD_FAILURE() << "address box shows \"" << Form1->Edit1.Text() << "\", not \"" << text << "\"";
        return shown;
    }
};

TEST_F(BrowsingTest, TypedAddressLoadsAndTheBoxShowsWhereThePaneLanded)
{
    server.Redirect("/old", "/new");
    server.Page("/new", "<p>new</p>");
    ShowWindow();
    Form1->Edit1.Type(server.Url("/old"));
    Form1->Button5.Click();
    ASSERT_TRUE(Loaded(server.Url("/new")));
    ASSERT_TRUE(BoxShows(server.Url("/new")));
    EXPECT_EQ(server.Requests("/old"), 1);
}

TEST_F(BrowsingTest, LinksBackForwardAndReload)
{
    server.Page("/a", "<style>a{display:block;width:100vw;height:100vh}</style><a href='/b'>to b</a>");
    server.Page("/b", "<p>b</p>");
    ShowWindow();
    Form1->Edit1.Type(server.Url("/a"));
    Form1->Button5.Click();
    ASSERT_TRUE(Loaded(server.Url("/a")));
    ASSERT_TRUE(BoxShows(server.Url("/a")));

    ClickAt(GTK_WIDGET(View()), 50, 50);  // the link inside the page
    ASSERT_TRUE(BoxShows(server.Url("/b")));

    Form1->Button1.Click();  // 戻る
    ASSERT_TRUE(BoxShows(server.Url("/a")));
    Form1->Button2.Click();  // 進む
    ASSERT_TRUE(BoxShows(server.Url("/b")));

    const int before = server.Requests("/b");
    Form1->Edit1.Type("typed over");
    Form1->Button3.Click();  // 更新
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
            GtkWidget* focus = gtk_window_get_focus(Form1->Window().gobj());
            return focus && WEBKIT_IS_WEB_VIEW(focus);
        },
        20s));
    ASSERT_TRUE(Loaded(DefaultURL));
    EXPECT_EQ(Form1->Edit1.Text(), DefaultURL);
}

}  // namespace
