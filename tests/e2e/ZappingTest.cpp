// Channels with the real web engine: a key press loads its channel's page.

#include "support/EngineWindowTest.h"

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

    Form1->Button7.Click();  // "2"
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
