#include "core/ProgramId.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using core::ObjectPathForId;
using core::ProgramIdForFolder;

// What the session bus takes as a well-known name: two or more elements of
// [A-Za-z0-9_-], none empty or starting with a digit, 255 bytes at most.
bool ValidBusName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name.find('.') == std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('.', start);
        const std::string element = name.substr(start, end - start);
        if (element.empty() || (element[0] >= '0' && element[0] <= '9')) return false;
        for (const char c : element)
            if (!g_ascii_isalnum(c) && c != '_' && c != '-') return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

TEST(ProgramIdTest, TheIdIsTheBaseAndADigestOfTheFolder)
{
    // The digest is part of how a remote finds the program: it must not
    // change between versions (SHA-256 of the path, its first 16 hex digits).
    EXPECT_EQ(ProgramIdForFolder("io.github.korvane.korvane", "/home/user"),
              "io.github.korvane.korvane.fb98d692c4574a80e");
    EXPECT_EQ(ProgramIdForFolder("org.example.Tv", "/"), "org.example.Tv.f8a5edab282632443");
}

TEST(ProgramIdTest, AnyFolderGivesAValidBusNameOfItsOwn)
{
    const std::string folders[] = {
        "/",
        "/home/user",
        "/home/user/",  // another text, another program: callers give the real path
        "/home/user/テレビ",
        std::string("/tmp/\x93\xfa\x96\x7b"),  // Shift_JIS bytes, not UTF-8
        "/tmp/a b\nc.d-e",
        "/tmp/" + std::string(4000, 'x'),
        std::string("/tmp/\0zero", 10),
    };
    std::set<std::string> ids;
    for (const std::string& folder : folders) {
        const std::string id = ProgramIdForFolder("io.github.korvane.korvane", folder);
        EXPECT_TRUE(ValidBusName(id)) << id;
        EXPECT_EQ(ProgramIdForFolder("io.github.korvane.korvane", folder), id);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(folders));
}

TEST(ProgramIdTest, TheObjectPathIsGApplicationsForTheId)
{
    EXPECT_EQ(ObjectPathForId("io.github.korvane.korvane.f0123456789abcdef"),
              "/io/github/korvane/korvane/f0123456789abcdef");
    EXPECT_EQ(ObjectPathForId("org.my-site.Tv_Set.fa"), "/org/my_site/Tv_Set/fa");
}

}  // namespace
