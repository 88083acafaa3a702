/*
 * Checks on real files that WriteFileAtomically writes through symbolic links, reports a link loop
 * as a FileError and leaves the right permissions behind. The tests use relative names, so they
 * depend on the fixture's temporary folder being the current directory. They set up files and
 * links, write once or twice, then compare content, modes, links and the list of files left in the
 * folder.
 */
#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using core::WriteFileAtomically;

// Every file and link below `folder`, folders left out.
std::set<fs::path> FilesBelow(const fs::path& folder)
{
    std::set<fs::path> files;
    // is_directory() follows links, so the link test comes first: without it a link to a folder
    // would be left out.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_symlink() || !entry.is_directory())
            files.insert(entry.path().lexically_relative(folder));
    return files;
}

mode_t ModeOf(const fs::path& file)
{
    struct stat st {};
    // stat() follows links, so the mode is the target's. If it fails, the zeroed struct makes the
    // result 0 after the expectation has failed.
    EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

// Sets the umask for the test's own calls and puts the old one back.
class Umask {
public:
    // umask() returns the old mask as it sets the new one, so one call does both.
    explicit Umask(mode_t mask) : saved_(umask(mask)) {}
    ~Umask() { umask(saved_); }
    // A copy would put the mask back a second time, at the end of its own life.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

class AtomicFileTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(AtomicFileTest, ALinkStaysALinkAndItsTargetGetsTheData)
{
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, fs::path>> links;  // link, what it points to
        fs::path written;                                  // the name the program writes
        fs::path target;                                   // where the data must land
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link in the same folder", {{"urls.txt", "real.txt"}}, "urls.txt", "real.txt", true},
        {"relative link to another folder",
         {{"urls.txt", "other/real.txt"}},
         "urls.txt",
         "other/real.txt",
         true},
        {"relative link read from the link's own folder",
         {{"here/urls.txt", "../other/real.txt"}},
         "here/urls.txt",
         "other/real.txt",
         true},
        {"absolute link",
         {{"urls.txt", fs::current_path() / "other/real.txt"}},
         "urls.txt",
         "other/real.txt",
         true},
        {"chain of links across folders",
         {{"urls.txt", "other/next"}, {"other/next", "real.txt"}},
         "urls.txt",
         "other/real.txt",
         true},
        {"link to a file not there yet",
         {{"Korvane.ini", "other/new.ini"}},
         "Korvane.ini",
         "other/new.ini",
         false},
    };
    // With this mask a file created anew gets 0666 & ~022 = 0644, which the mode check below
    // counts on.
    Umask scoped(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so what the row before left goes first. fs::remove takes away
        // a link itself, not its target, and a missing name is no error.
        fs::remove_all("here");
        fs::remove_all("other");
        for (const char* file : {"urls.txt", "Korvane.ini", "real.txt"}) fs::remove(file);
        fs::create_directory("here");
        fs::create_directory("other");
        if (c.targetExists) {
            WriteBytes(c.target, "old");
            // 0640 differs from the 0644 of a new file, so a target replaced without keeping its
            // mode shows up.
            fs::permissions(c.target, fs::perms(0640));
        }
        // The link text is stored as given and resolved from the link's own folder:
        // "../other/real.txt" in "here" leads to "other/real.txt". The target need not exist.
        for (const auto& [link, to] : c.links) fs::create_symlink(to, link);

        WriteFileAtomically(c.written.string(), "new");

        for (const auto& [link, to] : c.links) {
            // Renaming a temporary file onto the link's name would turn the link into a plain
            // file; the data would read back right, but the target would keep its old content.
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link), to) << link;
        }
        EXPECT_FALSE(fs::is_symlink(c.target));
        EXPECT_EQ(ReadBytes(c.target), "new");
        EXPECT_EQ(ModeOf(c.target), c.targetExists ? 0640u : 0644u);
        // No temporary file left beside the link or the target.
        std::set<fs::path> expected = {c.target};
        for (const auto& link : c.links) expected.insert(link.first);
        EXPECT_EQ(FilesBelow("."), expected);
    }
}

TEST_F(AtomicFileTest, ALinkLoopIsAnErrorAndTheLinksStay)
{
    // The first argument is what the link points to: a leads to b and b leads back to a.
    fs::create_symlink("b", "a");
    fs::create_symlink("a", "b");
    try {
        WriteFileAtomically("a", "data");
        FAIL() << "write should fail";
    } catch (const core::FileError& e) {
        // The error carries the name the caller passed, not a link met on the way.
        EXPECT_EQ(e.Path(), "a");
        EXPECT_EQ(e.Error(), ELOOP);
    }
    EXPECT_TRUE(fs::is_symlink("a"));
    EXPECT_TRUE(fs::is_symlink("b"));
    EXPECT_EQ(FilesBelow("."), (std::set<fs::path>{"a", "b"}));
}

TEST_F(AtomicFileTest, ANewFileGetsTheModeTheUmaskGivesAndAnOldFileKeepsItsOwn)
{
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        // Left over from the first mask, this file would make the second pass test an existing
        // file instead of a new one.
        fs::remove("new.txt");
        WriteBytes("old.txt", "old");
        // Neither mask gives 0604 to a new file (they give 0644 and 0600), so this mode can only
        // have been carried over.
        fs::permissions("old.txt", fs::perms(0604));
        {
            Umask scoped(mask);
            WriteFileAtomically("new.txt", "data");
            WriteFileAtomically("old.txt", "data");
            EXPECT_EQ(umask(mask), mask);  // the write left the umask as it was
        }
        EXPECT_EQ(ModeOf("new.txt"), 0666u & ~mask);
        EXPECT_EQ(ModeOf("old.txt"), 0604u);
        EXPECT_EQ(ReadBytes("new.txt"), "data");
    }
}

}  // namespace
