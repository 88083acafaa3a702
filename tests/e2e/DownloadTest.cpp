// Files the pane cannot show are saved into the download folder, and no file
// already there is ever touched.

#include "support/PaneTest.h"

#include "browser/DownloadSaver.h"
#include "forms/Messages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <set>

namespace {

using namespace std::chrono_literals;

class DownloadTest : public PaneTest {
protected:
    TempDir root;
    std::filesystem::path folder = root.path() / "Downloads";

    DownloadTest()
    {
        std::filesystem::create_directory(folder);
        browser::DownloadSaver::SetFolder(folder.string());
        server.Page("/page", "<title>page</title><p>a page</p>");
    }
    ~DownloadTest() override { browser::DownloadSaver::SetFolder(""); }

    void Attachment(const std::string& path, const std::string& filename, const std::string& body)
    {
        server.Resource(path, "application/octet-stream", body,
                        {{"Content-Disposition", "attachment; filename=\"" + filename + "\""}});
    }

    std::set<std::string> Files(const std::filesystem::path& where) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(where))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Asks for `path` over the page on show, and waits until the download's
    // notice is up and the page has answered once more (whatever the
    // download did to the page would have come before).
    ::testing::AssertionResult Download(const std::string& path)
    {
        const std::string before = pane.Notice();
        const int requests = server.Requests(path);
        pane.Navigate(core::Utf8ToWide(server.Url(path)));
        const auto noticed = PumpUntil(
            [&] {
                return server.Requests(path) > requests && !pane.Notice().empty() && pane.Notice() != before;
            },
            20s, "the notice of the download of " + path);
        return noticed ? RoundTrip() : noticed;
    }

    void ShowPage()
    {
        Open(server.Url("/page"));
        ASSERT_TRUE(WaitForCompletion());
    }
};

TEST_F(DownloadTest, AnAttachmentTwiceGivesTwoFilesAndThePageStays)
{
    ShowPage();
    Attachment("/file", "report.txt", "first");
    ASSERT_TRUE(Download("/file"));
    EXPECT_NE(pane.Notice().find("report.txt"), std::string::npos) << pane.Notice();
    EXPECT_NE(pane.Notice().find(folder.string()), std::string::npos) << pane.Notice();
    Attachment("/file", "report.txt", "second");
    pane.Navigate(core::Utf8ToWide(server.Url("/file")));
    ASSERT_TRUE(PumpUntil([&] { return Files(folder).size() == 2; }, 20s));
    ASSERT_TRUE(PumpUntil([&] { return pane.Notice().find("report (1).txt") != std::string::npos; }, 20s));

    EXPECT_EQ(Files(folder), (std::set<std::string>{"report.txt", "report (1).txt"}));
    EXPECT_EQ(ReadBytes(folder / "report.txt"), "first");
    EXPECT_EQ(ReadBytes(folder / "report (1).txt"), "second");
    // A download is no page: the page on show and its address stay.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Location(), server.Url("/page"));
    EXPECT_EQ(webkit_web_view_get_uri(pane.View()), server.Url("/page"));
}

TEST_F(DownloadTest, AFileAlreadyThereIsUntouched)
{
    WriteBytes(folder / "keep.txt", "the user's own");
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "keep.txt").c_str(), old, 0), 0);
    ShowPage();
    Attachment("/keep", "keep.txt", "from the server");
    ASSERT_TRUE(Download("/keep"));

    EXPECT_EQ(ReadBytes(folder / "keep.txt"), "the user's own");
    struct stat info;
    ASSERT_EQ(stat((folder / "keep.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(ReadBytes(folder / "keep (1).txt"), "from the server");
    EXPECT_EQ(Files(folder), (std::set<std::string>{"keep.txt", "keep (1).txt"}));
}

TEST_F(DownloadTest, NamesWithFoldersOrHiddenLandInsideTheFolderUnderSafeNames)
{
    const std::set<std::string> outside = Files(root.path());
    ShowPage();
    struct Case {
        std::string suggested;
        std::string saved;
    };
    const Case cases[] = {{"../../x.sh", "x.sh"}, {".hidden", "hidden"}, {"/tmp/abs.bin", "abs.bin"}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/f" + std::to_string(n++);
        Attachment(path, c.suggested, "bytes of " + c.suggested);
        ASSERT_TRUE(Download(path)) << c.suggested;
        EXPECT_EQ(ReadBytes(folder / c.saved), "bytes of " + c.suggested) << c.suggested;
    }
    EXPECT_EQ(Files(folder), (std::set<std::string>{"x.sh", "hidden", "abs.bin"}));
    EXPECT_EQ(Files(root.path()), outside);
    EXPECT_FALSE(std::filesystem::exists(root.path().parent_path() / "x.sh"));
    // Nothing saved is made runnable.
    struct stat info;
    ASSERT_EQ(stat((folder / "x.sh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);
}

TEST_F(DownloadTest, ADownloadCutShortLeavesNothingBehindAndSaysSo)
{
    WriteBytes(folder / "big.bin", "the user's own");
    ShowPage();
    server.CutShort("/big", "application/octet-stream", std::string(64 * 1024, 'x'),
                    {{"Content-Disposition", "attachment; filename=\"big.bin\""}});
    ASSERT_TRUE(Download("/big"));
    EXPECT_NE(pane.Notice().find(forms::messages::DownloadFailed("big.bin", "")), std::string::npos)
        << pane.Notice();
    EXPECT_EQ(Files(folder), std::set<std::string>{"big.bin"});
    EXPECT_EQ(ReadBytes(folder / "big.bin"), "the user's own");
    EXPECT_EQ(Location(), server.Url("/page"));
}

TEST_F(DownloadTest, ATypeThePaneCannotShowIsSavedToo)
{
    ShowPage();
    server.Resource("/archive.zip", "application/zip", "PK\x03\x04 not really");
    ASSERT_TRUE(Download("/archive.zip"));
    EXPECT_EQ(Files(folder), std::set<std::string>{"archive.zip"});
    EXPECT_EQ(Location(), server.Url("/page"));
    EXPECT_EQ(completions, 1);
}

}  // namespace
