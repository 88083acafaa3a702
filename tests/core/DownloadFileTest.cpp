#include "core/DownloadFile.h"

#include "support/TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(DownloadFileTest, SuggestedNamesLoseFolderPartsAndHiddenDots)
{
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../x.sh", "x.sh"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.exe", "win.exe"},
        {".hidden", "hidden"},
        {"...bashrc", "bashrc"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"dir/", "download"},
        {"a\nb\tc.txt", "abc.txt"},
        {"trailing. ", "trailing"},
        {"日本語.zip", "日本語.zip"},
        {"bad\xff.bin", "bad\xef\xbf\xbd.bin"},  // U+FFFD, never dropped
    };
    for (const auto& [suggested, safe] : cases)
        EXPECT_EQ(core::SafeDownloadName(suggested), safe) << suggested;
}

TEST(DownloadFileTest, VeryLongNamesAreCutKeepingTheExtensionAndWholeCharacters)
{
    std::string stem;
    for (int i = 0; i < 100; ++i) stem += "あ";  // 300 bytes
    const std::string name = core::SafeDownloadName(stem + ".tar");
    EXPECT_LE(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 4), ".tar");
    EXPECT_TRUE(g_utf8_validate(name.c_str(), -1, nullptr));
}

// Blanks and dots where the cut falls go too: a safe name stays as it is.
TEST(DownloadFileTest, ACutNameEndsInNoBlankOrDot)
{
    for (const std::string& tail : {std::string(" . "), std::string("  "), std::string(" .")}) {
        const std::string suggested = std::string(198, 'a') + tail + std::string(20, 'b');
        const std::string name = core::SafeDownloadName(suggested);
        EXPECT_EQ(name, std::string(198, 'a')) << tail;
        EXPECT_EQ(core::SafeDownloadName(name), name) << tail;
    }
    const std::string extended =
        core::SafeDownloadName(std::string(194, 'a') + "  " + std::string(20, 'b') + ".pdf");
    EXPECT_EQ(extended, std::string(194, 'a') + ".pdf");
}

TEST(DownloadFileTest, NumberedNamesGoBeforeTheExtension)
{
    EXPECT_EQ(core::NumberedName("a.pdf", 0), "a.pdf");
    EXPECT_EQ(core::NumberedName("a.pdf", 1), "a (1).pdf");
    EXPECT_EQ(core::NumberedName("a.tar.gz", 2), "a.tar (2).gz");
    EXPECT_EQ(core::NumberedName("README", 3), "README (3)");
}

TEST(DownloadFileTest, MovingIntoPlaceNeverReplacesAFile)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    WriteBytes(dir.path() / "a.txt", "mine");
    WriteBytes(dir.path() / "a (1).txt", "mine too");
    struct stat before;
    ASSERT_EQ(stat((dir.path() / "a.txt").c_str(), &before), 0);

    const std::string partial = core::PartialDownloadPath(folder, "a.txt");
    EXPECT_EQ(std::filesystem::path(partial).parent_path(), dir.path());
    EXPECT_FALSE(std::filesystem::exists(partial));
    WriteBytes(partial, "downloaded");
    const auto placed = core::MoveIntoPlace(partial, folder, "a.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(placed));
    EXPECT_EQ(std::get<std::string>(placed), (dir.path() / "a (2).txt").string());
    EXPECT_EQ(ReadBytes(dir.path() / "a (2).txt"), "downloaded");
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_EQ(ReadBytes(dir.path() / "a.txt"), "mine");
    EXPECT_EQ(ReadBytes(dir.path() / "a (1).txt"), "mine too");
    struct stat after;
    ASSERT_EQ(stat((dir.path() / "a.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(DownloadFileTest, AFailedMoveIsReportedAsData)
{
    TempDir dir;
    const auto placed = core::MoveIntoPlace((dir.path() / "missing").string(), dir.path().string(), "x");
    ASSERT_TRUE(std::holds_alternative<core::FileError>(placed));
    EXPECT_EQ(std::get<core::FileError>(placed).Error(), ENOENT);
}

TEST(DownloadFileTest, TheDownloadFolderIsNeverTheBareHomeFolder)
{
    const std::string home = "/home/u";
    EXPECT_EQ(core::ChooseDownloadFolder("/home/u/Dl", home), "/home/u/Dl");
    EXPECT_EQ(core::ChooseDownloadFolder("/srv/files", home), "/srv/files");
    EXPECT_EQ(core::ChooseDownloadFolder(nullptr, home), "/home/u/Downloads");
    EXPECT_EQ(core::ChooseDownloadFolder("", home), "/home/u/Downloads");
    EXPECT_EQ(core::ChooseDownloadFolder("/home/u", home), "/home/u/Downloads");
    EXPECT_EQ(core::ChooseDownloadFolder("/home/u/", home), "/home/u/Downloads");
    EXPECT_EQ(core::ChooseDownloadFolder("/home/u/./", home), "/home/u/Downloads");
}

}  // namespace
