// The engine's folders readied before it starts: whatever is in the way of
// a folder or a salt file is moved aside, never deleted nor opened, and no
// link leads the program out of its own folders.

#include "core/EngineFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Damage {
    const char* name;
    const char* item;  // under the test's folder
    std::function<void(const fs::path&)> make;
};

void PlainFile(const fs::path& at) { WriteBytes(at, "kept"); }
void Pipe(const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }

const Damage kDamages[] = {
    {"a plain file at the data folder", "data/korvane", PlainFile},
    {"a plain file at the cache folder", "cache/korvane", PlainFile},
    {"a plain file at the media keys' folder", "data/korvane/mediakeys", PlainFile},
    {"a plain file at their version's folder", "data/korvane/mediakeys/v1", PlainFile},
    {"a pipe at the media keys' salt", "data/korvane/mediakeys/v1/salt", Pipe},
    {"a pipe at the storage's salt", "data/korvane/storage/salt", Pipe},
    {"a pipe at the storage folder", "data/korvane/storage", Pipe},
    {"a folder at the storage's salt", "data/korvane/storage/salt",
     [](const fs::path& at) { fs::create_directory(at); }},
    {"a link to a device at the storage's salt", "data/korvane/storage/salt",
     [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"a link to another folder at the data folder", "data/korvane",
     [](const fs::path& at) {
         fs::create_directory_symlink(at.parent_path().parent_path() / "elsewhere", at);
     }},
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class EngineFoldersTest : public ::testing::TestWithParam<Damage> {
protected:
    TempDir dir;
    const std::string data = (dir.path() / "data" / "korvane").string();
    const std::string cache = (dir.path() / "cache" / "korvane").string();
};

TEST_P(EngineFoldersTest, WhatIsInTheWayIsMovedAsideAsItWas)
{
    // The engine's folders as a run leaves them, then the damage.
    for (const char* folder : {"data/korvane/mediakeys/v1", "data/korvane/storage", "cache/korvane"})
        fs::create_directories(dir.path() / folder);
    for (const char* salt : {"data/korvane/mediakeys/v1/salt", "data/korvane/storage/salt"})
        WriteBytes(dir.path() / salt, "12345678");
    fs::create_directory(dir.path() / "elsewhere");
    fs::permissions(dir.path() / "elsewhere", fs::perms(0755));
    const fs::path item = dir.path() / GetParam().item;
    fs::remove_all(item);
    GetParam().make(item);
    const fs::file_status damaged = fs::symlink_status(item);

    const core::EngineFoldersCheck check = core::PrepareEngineFolders(data, cache);
    EXPECT_FALSE(check.unusable) << check.unusable->what();
    ASSERT_EQ(check.moved.size(), 1u);
    EXPECT_EQ(check.moved[0].from, item.string());
    EXPECT_EQ(check.moved[0].to, item.string() + ".damaged");
    // The same thing, untouched, under its new name; the name is free for
    // the engine (or a fresh folder, where it is one of the program's two).
    EXPECT_EQ(fs::symlink_status(check.moved[0].to).type(), damaged.type());
    if (fs::is_regular_file(fs::symlink_status(check.moved[0].to))) {
        EXPECT_EQ(ReadBytes(check.moved[0].to), "kept");
    }
    if (item == data || item == cache) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(item)));
    } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    }
    for (const std::string& folder : {data, cache}) {
        struct stat st {};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    // The folder a link led to keeps its mode and gets nothing.
    EXPECT_EQ(fs::status(dir.path() / "elsewhere").permissions(), fs::perms(0755));
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));

    // A second start finds nothing more; a later damage keeps the first one's name.
    EXPECT_TRUE(core::PrepareEngineFolders(data, cache).moved.empty());
    if (fs::exists(fs::symlink_status(item))) fs::remove_all(item);
    GetParam().make(item);
    const core::EngineFoldersCheck again = core::PrepareEngineFolders(data, cache);
    ASSERT_EQ(again.moved.size(), 1u);
    EXPECT_EQ(again.moved[0].to, item.string() + ".damaged-2");
    EXPECT_EQ(fs::symlink_status(check.moved[0].to).type(), damaged.type());
}

INSTANTIATE_TEST_SUITE_P(Damages, EngineFoldersTest, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

TEST(EngineFoldersFreshTest, FreshFoldersAreMadeTheUsersAloneAndNothingIsMoved)
{
    TempDir dir;
    const std::string data = (dir.path() / "share" / "korvane").string();
    const std::string cache = (dir.path() / "cache" / "korvane").string();
    fs::create_directories(cache);
    fs::permissions(cache, fs::perms(0755));
    const core::EngineFoldersCheck check = core::PrepareEngineFolders(data, cache);
    EXPECT_FALSE(check.unusable);
    EXPECT_TRUE(check.moved.empty());
    for (const std::string& folder : {data, cache})
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700));
    // Only the program's two folders: the engine makes what is inside.
    EXPECT_TRUE(fs::is_empty(data));
}

TEST(EngineFoldersFreshTest, AFolderThatCannotBeMadeIsUnusable)
{
    TempDir dir;
    WriteBytes("home", "a plain file where the base folder would be");
    const std::string data = (dir.path() / "home" / "share" / "korvane").string();
    const core::EngineFoldersCheck check = core::PrepareEngineFolders(data, (dir.path() / "cache").string());
    ASSERT_TRUE(check.unusable);
    EXPECT_EQ(check.unusable->Error(), ENOTDIR);
    EXPECT_EQ(check.unusable->Path(), (dir.path() / "home" / "share").string());
    EXPECT_TRUE(check.moved.empty());
    EXPECT_EQ(ReadBytes("home"), "a plain file where the base folder would be");
}

}  // namespace
