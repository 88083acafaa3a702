// The two files' readers on names taken by something that is no ordinary
// file: each must come back at once with an error, never wait or fill memory.

#include "core/AtomicFile.h"
#include "core/ChannelFile.h"
#include "core/FileError.h"
#include "core/Placement.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file of `size` bytes that takes no room on the disk.
void MakeSparseFile(const fs::path& file, std::uintmax_t size)
{
    WriteBytes(file, "");
    fs::resize_file(file, size);
}

struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    int error;  // what the reader reports
};

const Case kCases[] = {
    {"a pipe nobody writes to", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
     core::kNotARegularFile},
    {"a folder", [](const fs::path& file) { fs::create_directory(file); }, EISDIR},
    {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
     core::kNotARegularFile},
    {"a file past the limit",
     [](const fs::path& file) { MakeSparseFile(file, core::kLargestReadableFile + 1); }, EFBIG},
};

class UnusualFilesTest : public ::testing::Test {
protected:
    TempDir dir;

    // Runs `read`, which must throw the FileError of `c` for `file` at once.
    void ExpectRefused(const Case& c, const std::string& file, const std::function<void()>& read)
    {
        SCOPED_TRACE(std::string(c.name) + ", " + file);
        const auto started = std::chrono::steady_clock::now();
        try {
            read();
            ADD_FAILURE() << "read without an error";
        } catch (const core::FileError& error) {
            EXPECT_EQ(error.Path(), file);
            EXPECT_EQ(error.Operation(), core::FileOperation::Read);
            EXPECT_EQ(error.Error(), c.error) << error.what();
        }
        // No wait for a writer, no read of gigabytes: well under a second even
        // on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
};

TEST_F(UnusualFilesTest, TheChannelFileReaderRefusesAtOnceAndKeepsNoBackup)
{
    for (const Case& c : kCases) {
        c.make("urls.txt");
        ExpectRefused(c, "urls.txt", [&] { core::ReadChannelFile("about:blank"); });
        // Nothing was read, so nothing was left out and nothing is kept.
        EXPECT_FALSE(fs::exists(fs::symlink_status("urls.txt.bak")));
        fs::remove_all("urls.txt");
    }
}

TEST_F(UnusualFilesTest, ThePlacementFileReaderRefusesAtOnceAndChangesNothing)
{
    for (const Case& c : kCases) {
        c.make("Korvane.ini");
        // Refused, nothing is given back to apply to the window.
        core::PlacementFile read{1, 2, 3, 4};
        ExpectRefused(c, "Korvane.ini", [&] { read = core::ReadPlacementFile(); });
        EXPECT_EQ(read, (core::PlacementFile{1, 2, 3, 4}));
        fs::remove_all("Korvane.ini");
    }
}

TEST_F(UnusualFilesTest, AFileOfExactlyTheLimitIsRead)
{
    MakeSparseFile("big", core::kLargestReadableFile);
    const auto content = core::ReadWholeFile("big");
    ASSERT_TRUE(content);
    EXPECT_EQ(static_cast<std::int64_t>(content->size()), core::kLargestReadableFile);
}

TEST_F(UnusualFilesTest, TheWriterReplacesNoPipeOrDeviceAndLeavesItAsItWas)
{
    ASSERT_EQ(mkfifo("urls.txt", 0600), 0);
    fs::create_symlink("/dev/null", "Korvane.ini");
    for (const char* file : {"urls.txt", "Korvane.ini"}) {
        try {
            core::WriteFileAtomically(file, "1\r\n");
            ADD_FAILURE() << file << " written";
        } catch (const core::FileError& error) {
            EXPECT_EQ(error.Error(), core::kNotARegularFile) << error.what();
        }
    }
    EXPECT_TRUE(fs::is_fifo("urls.txt"));
    EXPECT_TRUE(fs::is_symlink("Korvane.ini"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 2);
}

}  // namespace
