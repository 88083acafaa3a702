// The program's two files as symbolic links into another folder, as a user
// keeps them in a synchronised folder: the close writes through the links.

#include "support/UiTest.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class LinkedFilesTest : public UiTest {};

TEST_F(LinkedFilesTest, TheCloseWritesThroughTheLinksAndTheyStayLinks)
{
    fs::create_directory("synced");
    WriteBytes("synced/urls.txt", "1\r\nhttp://a.example/\r\n");
    WriteBytes("synced/Korvane.ini", "11\r\n22\r\n900\r\n650\r\n");
    // A save that put a new file in place of the old one could lose this mode, so it is compared
    // again after the close.
    fs::permissions("synced/urls.txt", fs::perms(0640));
    fs::create_symlink("synced/urls.txt", "urls.txt");
    fs::create_symlink("synced/Korvane.ini", "Korvane.ini");

    Start();
    EXPECT_EQ(ChannelList().Items.Get(0), "http://a.example/");
    EXPECT_EQ(MainForm().GetWidth(), 900);
    ChannelList().Items.Put(1, "http://b.example/");
    MainForm().Close();

    EXPECT_TRUE(presenter.boxes.empty());
    for (const char* link : {"urls.txt", "Korvane.ini"}) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        // The links must keep their relative targets as well as still being links.
        EXPECT_EQ(fs::read_symlink(link), fs::path("synced") / link);
    }
    // The file listed one channel, but the close writes the whole table: the count becomes 100,
    // the new second entry follows, and the third, which was not in the file, is written as a
    // single space.
    const std::string head = "100\r\nhttp://a.example/\r\nhttp://b.example/\r\n \r\n";
    EXPECT_EQ(ReadBytes("synced/urls.txt").substr(0, head.size()), head);
    EXPECT_EQ(fs::status("synced/urls.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(ReadBytes("synced/Korvane.ini"), "11\r\n22\r\n900\r\n650\r\n");
    // Exactly two entries means that the save left no temporary or backup file beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator("synced"), {}), 2);
}

}  // namespace
