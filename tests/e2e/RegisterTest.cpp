// Registering the page on show with the real web engine, kept across a restart.

#include "support/EngineWindowTest.h"

#include "app/WebBrowser.h"
#include "core/CodePage.h"

#include <glibmm/main.h>
#include <gtkmm/clipboard.h>

#include <algorithm>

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

namespace {

using namespace std::chrono_literals;

using RegisterTest = EngineWindowTest;

// A text of several lines, pasted into the address box or reaching the pane
// some other way (an address the engine cannot parse keeps its line breaks
// there): registered, it stays one entry on one line, and the channels
// after it keep their own.
TEST_F(RegisterTest, AMultiLineAddressIsRegisteredAsOneLine)
{
    Start();
    Form1->Show();
    ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 10s));
    auto registerInto = [](const std::string& channel) {
        Glib::signal_idle().connect_once([channel] {
            Regist->Edit1.Type(channel);
            Regist->Button2.Click();
        });
        Form1->Button4.Click();
    };

    // Pasted into the box, then "Go".
    auto* entry = GTK_EDITABLE(Form1->Edit1.Widget().gobj());
    Gtk::Clipboard::get()->set_text("http://first line\r\nsecond line\n/");
    gtk_editable_select_region(entry, 0, -1);
    g_signal_emit_by_name(entry, "paste-clipboard");
    const std::string pasted = "http://first linesecond line/";
    ASSERT_TRUE(PumpUntil([&] { return Form1->Edit1.Text() == pasted; }, 10s)) << Form1->Edit1.Text();
    Form1->Button5.Click();
    ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(View()) && ViewUri() == pasted; }, 20s));
    registerInto("50");
    EXPECT_EQ(Form1->ListBox1.Items.Get(50), pasted);

    // Straight into the pane.
    Form1->CppWebBrowser1->Navigate(core::Utf8ToWide("http://third\r\nline\t/"));
    const std::string reported = "http://thirdline/";
    ASSERT_TRUE(PumpUntil([&] { return Form1->Edit1.Text() == reported; }, 20s)) << Form1->Edit1.Text();
    registerInto("60");
    EXPECT_EQ(Form1->ListBox1.Items.Get(60), reported);

    Form1->Close();
    const std::string file = ReadBytes("urls.txt");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 101);
    EXPECT_NE(file.find("\r\n" + pasted + "\r\n"), std::string::npos);
    forms::Application->DestroyForms();
    Start();
    EXPECT_EQ(Form1->ListBox1.Items.Get(50), pasted);
    EXPECT_EQ(Form1->ListBox1.Items.Get(60), reported);
    for (const int channel : {49, 51, 59, 61, 99}) EXPECT_EQ(Form1->ListBox1.Items.Get(channel), DefaultURL);
    EXPECT_TRUE(presenter.boxes.empty());
}

}  // namespace
