// A channel file the reader cannot take whole: the program starts, keeps the
// file, and says so once in the error box after the window shows.

#include "support/UiTest.h"

#include "support/FileSizeLimit.h"

#include <filesystem>

namespace {

using namespace std::chrono_literals;

::testing::AssertionResult StartsWith(const std::string& text, const std::string& head)
{
    if (text.rfind(head, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << text.substr(0, head.size() + 20) << "\" does not start with \"" << head << "\"";
}

class ChannelFileNoticeTest : public UiTest {
protected:
    // Shows the window and waits until the window system has put it on
    // screen (its map event, which the window's own handlers have seen
    // first), and then until the main loop has done what that set off.
    void ShowWindow()
    {
        bool mapped = false;
        sigc::connection watch = MainForm().Window().signal_map_event().connect([&](GdkEventAny*) {
            mapped = true;
            return false;
        });
        MainForm().Show();
        const auto shown = PumpUntil([&] { return mapped; }, 10s, "the window's map event");
        watch.disconnect();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(PumpUntilIdle());
    }
    ::testing::AssertionResult BoxShown(std::size_t count)
    {
        return PumpUntil([&] { return presenter.boxes.size() >= count; }, 10s,
                         std::to_string(count) + " box(es)");
    }
};

TEST_F(ChannelFileNoticeTest, AHandWrittenOneLineFileReadsWholeWithoutABox)
{
    WriteBytes("urls.txt", "3 http://a.example/ http://b.example/ http://c.example/");
    Start();
    EXPECT_EQ(ChannelList().Items.Get(2), "http://c.example/");
    EXPECT_EQ(ChannelList().Items.Get(3), " ");
    ShowWindow();
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));
    MainForm().Close();
    EXPECT_TRUE(StartsWith(ReadBytes("urls.txt"),
                           "100\r\nhttp://a.example/\r\nhttp://b.example/\r\nhttp://c.example/\r\n \r\n"));
}

TEST_F(ChannelFileNoticeTest, WhatTheReaderLeftOutIsKeptAndSaidOnceAfterTheWindowShows)
{
    const std::string content = "2 http://a.example/ http://b.example/ http://c.example/\r\n";
    WriteBytes("urls.txt", content);
    Start();
    EXPECT_EQ(ChannelList().Items.Get(1), "http://b.example/");
    EXPECT_EQ(ReadBytes("urls.txt.bak"), content);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_TRUE(presenter.boxes.empty()) << "no box before the window shows";

    ShowWindow();
    ASSERT_TRUE(BoxShown(1));
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    EXPECT_EQ(presenter.boxes[0].caption, "Korvane");
    EXPECT_EQ(
        presenter.boxes[0].text,
        "\"urls.txt\" に読み込めない内容があったため、元のファイルを \"urls.txt.bak\" として残しました.");

    // Once: showing the window again says nothing more.
    MainForm().Window().hide();
    ShowWindow();
    EXPECT_EQ(presenter.boxes.size(), 1u);

    MainForm().Close();
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_TRUE(StartsWith(ReadBytes("urls.txt"), "100\r\nhttp://a.example/\r\nhttp://b.example/\r\n \r\n"));
    EXPECT_EQ(ReadBytes("urls.txt.bak"), content);
}

TEST_F(ChannelFileNoticeTest, ABackupThatCannotBeWrittenStillStartsAndLeavesTheFileAsItWas)
{
    // The limit stands in for a full disk or a folder that cannot be written
    // (root ignores permissions).
    const std::string content = "2 http://a.example/ http://b.example/ http://c.example/\r\n";
    WriteBytes("urls.txt", content);
    {
        FileSizeLimit full(10);
        Start();
    }
    EXPECT_EQ(ChannelList().Items.Get(1), "http://b.example/");
    EXPECT_FALSE(std::filesystem::exists("urls.txt.bak"));

    ShowWindow();
    ASSERT_TRUE(BoxShown(1));
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    EXPECT_EQ(presenter.boxes[0].text,
              "\"urls.txt\" に読み込めない内容がありますが、\"urls.txt.bak\" を保存できません "
              "(File too large)。終了時も \"urls.txt\" は書き換えません.");

    // Registering still works for the session; the file is left as it was.
    ChannelList().Items.Put(5, "http://new.example/");
    MainForm().Close();
    EXPECT_TRUE(forms::Application->Terminated());
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(ReadBytes("urls.txt"), content);
    EXPECT_TRUE(std::filesystem::exists("Korvane.ini"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
