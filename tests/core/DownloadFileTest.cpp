/*
 * Checks the steps that bring a download to disk: cleaning the suggested name, choosing and
 * checking the folder, naming a partial file, moving it to a free name, and telling why a download
 * failed. Names and classifications are compared in tables of input and expected result, while
 * folder and move tests work on real files in a temporary folder. The file functions return a
 * FileError as a value, in a variant or an optional, so the tests look at which alternative they
 * hold instead of catching exceptions.
 */
#include "core/DownloadFile.h"

#include "support/TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

TEST(DownloadFileTest, SuggestedNamesLoseFolderPartsAndHiddenDots)
{
    // Both slash and backslash end a folder part, and leading dots go. When nothing remains, as
    // with ".." or "dir/", the name is "download". Bytes must be decoded before the split: in 83
    // 5C the second byte belongs to ソ, and splitting there first would cut the name apart.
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
        // Raw Shift_JIS (CP932), as older servers send it: read as such.
        {"\x93\xfa\x96\x7b\x8c\xea.txt", "日本語.txt"},
        {"\x83\x5c\x83\x74\x83\x67.zip", "ソフト.zip"},  // a trail byte that is a backslash
        // Neither UTF-8 nor CP932 from start to end: replacement marks.
        {"\x93\xfa\xff.txt", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.txt"},
    };
    for (const auto& [suggested, safe] : cases)
        EXPECT_EQ(core::SafeDownloadName(suggested), safe) << suggested;
}

TEST(DownloadFileTest, VeryLongNamesAreCutKeepingTheExtensionAndWholeCharacters)
{
    std::string stem;
    // At three bytes a character, the 196 bytes left beside ".tar" would end inside the 66th
    // character, so the cut has to step back to a character's start.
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
        // Cut at 200 bytes, the name would keep 198 letters and the first two characters of the
        // tail, and these must go as well.
        const std::string suggested = std::string(198, 'a') + tail + std::string(20, 'b');
        const std::string name = core::SafeDownloadName(suggested);
        EXPECT_EQ(name, std::string(198, 'a')) << tail;
        EXPECT_EQ(core::SafeDownloadName(name), name) << tail;
    }
    // ".pdf" leaves 196 bytes for the stem: 194 letters and both blanks. The blanks are dropped
    // before the extension is put back, giving 198 bytes.
    const std::string extended =
        core::SafeDownloadName(std::string(194, 'a') + "  " + std::string(20, 'b') + ".pdf");
    EXPECT_EQ(extended, std::string(194, 'a') + ".pdf");
}

TEST(DownloadFileTest, NumberedNamesGoBeforeTheExtension)
{
    // Number 0 is the name itself, so a search for a free name can count up from 0. The last dot
    // alone marks the extension, hence "a.tar (2).gz".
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

    const auto partialPath = core::PartialDownloadPath(folder, "a.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(partialPath));
    const std::string partial = std::get<std::string>(partialPath);
    EXPECT_EQ(std::filesystem::path(partial).parent_path(), dir.path());
    // The call hands out a name and leaves no file there; the download creates it, as the next
    // line does here.
    EXPECT_FALSE(std::filesystem::exists(partial));
    WriteBytes(partial, "downloaded");
    // "a.txt" and "a (1).txt" are taken, so the first free number is 2. The partial file must be
    // gone afterwards: it is moved, not copied.
    const auto placed = core::MoveIntoPlace(partial, folder, "a.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(placed));
    EXPECT_EQ(std::get<std::string>(placed), (dir.path() / "a (2).txt").string());
    EXPECT_EQ(ReadBytes(dir.path() / "a (2).txt"), "downloaded");
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_EQ(ReadBytes(dir.path() / "a.txt"), "mine");
    EXPECT_EQ(ReadBytes(dir.path() / "a (1).txt"), "mine too");
    // Equal content would not reveal a file rewritten with the same bytes; the modification time,
    // down to nanoseconds, does.
    struct stat after;
    ASSERT_EQ(stat((dir.path() / "a.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(DownloadFileTest, AFailedMoveIsReportedAsData)
{
    TempDir dir;
    // The source does not exist, so no name can succeed: the error has to end the search and come
    // back as a value.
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
    // A trailing slash or "/./" still means the home folder, so the comparison must be made on
    // normalised paths, not on the text.
    EXPECT_EQ(core::ChooseDownloadFolder("/home/u/", home), "/home/u/Downloads");
    EXPECT_EQ(core::ChooseDownloadFolder("/home/u/./", home), "/home/u/Downloads");
}

// Every way a download folder can be unusable gives its error as data, at
// once: before, a folder that was a file made the name search loop forever.
TEST(DownloadFileTest, AnUnusableFolderGivesItsErrorAndNoName)
{
    TempDir dir;
    WriteBytes(dir.path() / "file", "a file where the folder should be");
    // The link points to its own name, so resolving it ends in ELOOP.
    ASSERT_EQ(symlink("loop", (dir.path() / "loop").c_str()), 0);
    // 300 bytes is more than the 255 that common Linux file systems allow for one name.
    const std::string tooLong(300, 'n');
    struct Case {
        std::string folder;
        std::string name;
        int error;
    };
    // Below "file" the error is ENOTDIR, not ENOENT, because the path lookup already stops at the
    // plain file.
    const Case cases[] = {
        {(dir.path() / "file").string(), "x.txt", ENOTDIR},
        {(dir.path() / "file" / "below").string(), "x.txt", ENOTDIR},
        {(dir.path() / "missing").string(), "x.txt", ENOENT},
        {(dir.path() / "missing" / "below").string(), "x.txt", ENOENT},
        {(dir.path() / "loop").string(), "x.txt", ELOOP},
        {dir.path().string(), tooLong, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // In the row with the long name the folder itself is usable, so the folder check is left
        // out and the error must come from PartialDownloadPath.
        const auto problem = c.name == tooLong ? std::nullopt : core::CheckDownloadFolder(c.folder);
        if (c.name != tooLong) {
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(problem->Error(), c.error);
            // The error names the folder as it was passed in, even if a part further up is to
            // blame.
            EXPECT_EQ(problem->Path(), c.folder);
        }
        const auto partial = core::PartialDownloadPath(c.folder, c.name);
        ASSERT_TRUE(std::holds_alternative<core::FileError>(partial));
        EXPECT_EQ(std::get<core::FileError>(partial).Error(), c.error);
    }
    EXPECT_FALSE(core::CheckDownloadFolder(dir.path().string()).has_value());
}

TEST(DownloadFileTest, AFullDiskIsTold)
{
    // A used-up quota (EDQUOT) counts as a full disk, since the user can write no more either way.
    // 0, no error, does not.
    for (const int error : {ENOSPC, EDQUOT}) EXPECT_TRUE(core::IsDiskFull(error)) << error;
    for (const int error : {EACCES, EROFS, ENOTDIR, ENOENT, EIO, 0})
        EXPECT_FALSE(core::IsDiskFull(error)) << error;
}

TEST(DownloadFileTest, TheReserveIsTheLargerOf256MiBAndOneTwentieth)
{
    constexpr unsigned long long MiB = 1ull << 20;
    // The two rules meet at 5120 MiB, where a twentieth is exactly 256; at 5140 MiB it is 257 and
    // takes over. A total of 0 still gives 256 MiB.
    const std::pair<unsigned long long, unsigned long long> cases[] = {
        {0, 256 * MiB},          {1024 * MiB, 256 * MiB},      {5120 * MiB, 256 * MiB},
        {5140 * MiB, 257 * MiB}, {1000000 * MiB, 50000 * MiB},
    };
    for (const auto& [total, reserve] : cases) EXPECT_EQ(core::DownloadReserve(total), reserve) << total;

    TempDir dir;
    const auto space = core::DiskSpaceOf(dir.path().string());
    ASSERT_TRUE(space.has_value());
    // The real disk's numbers vary between machines, so just their relation is checked.
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->free, space->total);
    EXPECT_FALSE(core::DiskSpaceOf((dir.path() / "missing").string()).has_value());
}

TEST(DownloadFileTest, NamesInNoticesAreCutKeepingTheExtension)
{
    const std::string kana = [] {
        std::string text;
        for (int i = 0; i < 60; ++i) text += "あ";
        return text;
    }();
    // The limit is 48 characters, the ellipsis included: 49 letters become 47 and "…". With ".pdf"
    // kept, 48 - 4 - 1 leaves 43 for the stem, which for kana is 43 * 3 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        {std::string(48, 'a'), std::string(48, 'a')},
        {std::string(49, 'a'), std::string(47, 'a') + "…"},
        {std::string(100, 'a') + ".pdf", std::string(43, 'a') + "….pdf"},
        {kana + ".zip", kana.substr(0, 43 * 3) + "….zip"},
        // An "extension" longer than a third of the room is none.
        {std::string(40, 'a') + "." + std::string(40, 'b'),
         std::string(40, 'a') + "." + std::string(6, 'b') + "…"},
        {"\x93\xfa\x96\x7b.txt", "日本.txt"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(core::ShortNameForNotice(name), shown) << name;
        // Counted in characters: "…" and kana take three bytes each, so a byte count would exceed
        // 48.
        EXPECT_LE(g_utf8_strlen(shown.c_str(), -1), 48);
    }
}

TEST(DownloadFileTest, AFailureIsToldForWhatEndedIt)
{
    using core::DownloadError;
    using core::DownloadFailure;
    struct Case {
        bool stopped;
        DownloadError error;
        bool diskShort;
        DownloadFailure told;
    };
    // The program's own stop is looked at first, then the kind of error. A short disk matters for
    // Destination alone: a network error on a short disk is still Interrupted.
    const Case cases[] = {
        // The program's own stop keeps its reason, whatever the engine says.
        {true, DownloadError::Destination, true, DownloadFailure::Stopped},
        {true, DownloadError::Network, false, DownloadFailure::Stopped},
        // A file that cannot be written is a full disk only on a short disk.
        {false, DownloadError::Destination, true, DownloadFailure::DiskFull},
        {false, DownloadError::Destination, false, DownloadFailure::CannotWrite},
        {false, DownloadError::Network, true, DownloadFailure::Interrupted},
        {false, DownloadError::Other, true, DownloadFailure::EngineMessage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::ClassifyDownloadFailure(c.stopped, c.error, c.diskShort), c.told)
            << c.stopped << " " << static_cast<int>(c.error) << " " << c.diskShort;
}

}  // namespace
