// Registering the page on show with the real web engine, kept across a restart.

#include "support/EngineWindowTest.h"

#include <glibmm/main.h>

namespace {

using namespace std::chrono_literals;

using RegisterTest = EngineWindowTest;

TEST_F(RegisterTest, ThePageOnShowIsStoredInTheChannelAndSurvivesARestart)
{
    server.Redirect("/go", "/page");
    server.Page("/page", "<p>keep me</p>");
    Start();
    Form1->Show();
    Form1->Edit1.Type(server.Url("/go"));
    Form1->Button5.Click();
    ASSERT_TRUE(Loaded(server.Url("/page")));

    Glib::signal_idle().connect_once([] {
        Regist->Edit1.Type("7");
        Regist->Button2.Click();
    });
    Form1->Button4.Click();
    EXPECT_EQ(Form1->Edit2.Text(), "07");
    EXPECT_EQ(Form1->ListBox1.Items.Get(7), server.Url("/page"));
    ASSERT_TRUE(Loaded(server.Url("/page")));
    EXPECT_EQ(server.Requests("/page"), 2);  // registering elsewhere loads the channel again

    Form1->Close();
    forms::Application->DestroyForms();
    Start();
    EXPECT_EQ(Form1->ListBox1.Items.Get(7), server.Url("/page"));
    EXPECT_EQ(Form1->ListBox1.Items.Get(6), DefaultURL);
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
