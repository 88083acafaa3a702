// What a killed run leaves behind is removed at the next, and nothing else.

#include "core/AtomicFile.h"
#include "core/DownloadFile.h"
#include "core/LeftOverFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <variant>

namespace {

namespace fs = std::filesystem;

// 3600 times 1,000,000 is 3.6e9, more than a 32-bit int holds, so the product is taken in 64 bits.
constexpr std::int64_t kHour = std::int64_t{3600} * G_USEC_PER_SEC;

// Sets a file's last change to `time` (microseconds since the epoch).
void SetChanged(const fs::path& file, std::int64_t time)
{
    // Whole seconds and the rest as nanoseconds: 1,500,000 microseconds become 1 s and 500,000,000
    // ns. A time before the epoch would leave a negative rest, which utimensat refuses.
    const timespec when{static_cast<time_t>(time / G_USEC_PER_SEC),
                        static_cast<long>(time % G_USEC_PER_SEC) * 1000};
    const timespec both[2] = {when, when};
    // A link gets the time itself; followed, it would change the file it points to and stay new.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), both, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// Reads the working directory, so a test needs its TempDir first. Links and folders are listed by
// their own names, and the set makes the order of the directory irrelevant.
std::set<std::string> Names()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

TEST(LeftOverFilesTest, TemporaryNamesAreTheWritersOwnExactly)
{
    struct Case {
        const char* name;
        const char* target;
        bool temporary;
    };
    // The accepted form is a dot, the target's name, a dot, exactly six letters or digits, and
    // ".tmp". After ".urls.txt." the name ".urls.txt.bak.zzzzzz.tmp" still has "bak.zzzzzz", ten
    // characters, so it belongs to urls.txt.bak alone. The dots of the target match only dots, as
    // the "urlsXtxt" row shows.
    for (const Case& c : {
             Case{".urls.txt.Ab3xZ9.tmp", "urls.txt", true},
             Case{".Korvane.ini.000000.tmp", "Korvane.ini", true},
             Case{".urls.txt.bak.zzzzzz.tmp", "urls.txt.bak", true},
             Case{".urls.txt.bak.zzzzzz.tmp", "urls.txt", false},
             Case{"urls.txt.backup", "urls.txt", false},  // a copy a person keeps
             Case{"urls.txt.Ab3xZ9", "urls.txt", false},
             Case{".urls.txt.Ab3xZ.tmp", "urls.txt", false},
             Case{".urls.txt.Ab3xZ99.tmp", "urls.txt", false},
             Case{".urls.txt.Ab-xZ9.tmp", "urls.txt", false},
             Case{".urls.txt.Ab3xZ9.tmp~", "urls.txt", false},
             Case{".urls.txt.Ab3xZ9.tmp", "Korvane.ini", false},
             Case{".urlsXtxt.Ab3xZ9.tmp", "urls.txt", false},
         }) {
        EXPECT_EQ(core::IsTemporaryNameOf(c.name, c.target), c.temporary) << c.name << " of " << c.target;
    }
}

TEST(LeftOverFilesTest, PartialDownloadNamesAreThePanesOwnExactly)
{
    // A name fresh from the maker goes to the recogniser, so a change of format in one without the
    // other fails here.
    const auto partial = core::PartialDownloadPath("/tmp", "report.pdf");
    ASSERT_TRUE(std::holds_alternative<std::string>(partial));
    const std::string made = fs::path(std::get<std::string>(partial)).filename().string();
    EXPECT_TRUE(core::IsPartialDownloadName(made)) << made;
    EXPECT_TRUE(core::IsPartialDownloadName(made + ".wkdownload")) << made;
    for (const char* name : {".report.pdf.0123abcd.part", ".x.ffffffff.part.wkdownload"})
        EXPECT_TRUE(core::IsPartialDownloadName(name)) << name;
    // Eight lowercase hexadecimal digits are required: "0123abc" has seven, "0123abcg" ends in no
    // such digit, and "0123ABCD" is uppercase. The name before them may not be empty, and
    // ".wkdownload" counts only after ".part".
    for (const char* name :
         {"report.pdf", "report.pdf.part", ".report.pdf.0123abc.part", ".report.pdf.0123abcg.part",
          ".report.pdf.0123ABCD.part", "..0123abcd.part", ".report.pdf-0123abcd.part",
          ".report.pdf.0123abcd.part.old", "report.0123abcd.part", ".report.pdf.0123abcd.wkdownload"})
        EXPECT_FALSE(core::IsPartialDownloadName(name)) << name;
}

TEST(LeftOverFilesTest, OnlyOldRegularFilesOfTheProgramsOwnNamesGo)
{
    TempDir dir;
    // Stands for the moment this run began: only what was last changed before it can be left over.
    const std::int64_t start = g_get_real_time();
    for (const char* file : {".urls.txt.Ab3xZ9.tmp", ".Korvane.ini.q1w2e3.tmp", ".urls.txt.bak.AAAAAA.tmp",
                             "urls.txt", "urls.txt.backup", "urls.txt.Ab3xZ9", ".urls.txt.fresh1.tmp"}) {
        WriteBytes(file, "x");
        SetChanged(file, start - kHour);
    }
    SetChanged(".urls.txt.fresh1.tmp", start + 1);  // written by another copy running now
    fs::create_directory(".Korvane.ini.folder.tmp");
    fs::create_symlink("urls.txt", ".urls.txt.linked.tmp");
    // The link's name fits and its time is old, so only its being a link can keep it.
    SetChanged(".urls.txt.linked.tmp", start - kHour);

    // The three are the temporaries of urls.txt, Korvane.ini and urls.txt.bak, each an hour old.
    EXPECT_EQ(core::RemoveLeftOverTemporaries(".", start), 3);
    EXPECT_EQ(Names(),
              (std::set<std::string>{"urls.txt", "urls.txt.backup", "urls.txt.Ab3xZ9", ".urls.txt.fresh1.tmp",
                                     ".Korvane.ini.folder.tmp", ".urls.txt.linked.tmp"}));
}

TEST(LeftOverFilesTest, PartialDownloadsGoOnceARunForAFolder)
{
    TempDir dir;
    const std::int64_t start = g_get_real_time();
    for (const char* file : {".a.zip.0123abcd.part", ".a.zip.0123abcd.part.wkdownload", "a.zip", ".a.zip"}) {
        WriteBytes(file, "x");
        SetChanged(file, start - kHour);
    }
    const std::string folder = dir.path().string();
    EXPECT_EQ(core::RemoveLeftOverPartialDownloadsOnce(folder, start), 2);
    EXPECT_EQ(Names(), (std::set<std::string>{"a.zip", ".a.zip"}));

    WriteBytes(".b.zip.0123abcd.part", "x");
    SetChanged(".b.zip.0123abcd.part", start - kHour);
    // The new file's name and age are like those removed above, so the 0 comes from the folder
    // having been handled earlier in this process.
    EXPECT_EQ(core::RemoveLeftOverPartialDownloadsOnce(folder, start), 0);  // looked already
    EXPECT_TRUE(fs::exists(".b.zip.0123abcd.part"));
}

TEST(LeftOverFilesTest, AWriterKilledMidWriteLeavesAFileTheNextRunRemoves)
{
    TempDir dir;
    WriteBytes("urls.txt", "1\r\nold\r\n");
    const pid_t child = fork();
    if (child == 0) {
        // The kernel kills the writer (SIGXFSZ) as its file passes 10 bytes.
        signal(SIGXFSZ, SIG_DFL);
        // Set in the child alone, so the test program's own writes stay unlimited.
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        core::WriteFileAtomically("urls.txt", std::string(100, 'x'));
        // Reached only if the writer survives; the signal check below then fails. _exit also keeps
        // the child from running the parent's exit handlers or flushing its copied buffers.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;

    const std::set<std::string> left = Names();
    ASSERT_EQ(left.size(), 2u);
    // Of the two names, the one that is not urls.txt, whichever sorts first.
    const std::string temporary = *left.begin() == "urls.txt" ? *left.rbegin() : *left.begin();
    EXPECT_TRUE(core::IsTemporaryNameOf(temporary, "urls.txt")) << temporary;
    EXPECT_EQ(ReadBytes("urls.txt"), "1\r\nold\r\n");
    // The file was written just now, so the start passed in lies after it, as the next run's
    // would.
    EXPECT_EQ(core::RemoveLeftOverTemporaries(".", g_get_real_time() + 1), 1);
    EXPECT_EQ(Names(), std::set<std::string>{"urls.txt"});
}

}  // namespace
