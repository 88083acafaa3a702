#include "core/ProgramId.h"

#include "support/TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

namespace {

// Sets an environment variable for a while (nullptr unsets it).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = g_getenv(name)) previous_ = old;
        if (value)
            g_setenv(name, value, TRUE);
        else
            g_unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (previous_)
            g_setenv(name_, previous_->c_str(), TRUE);
        else
            g_unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(ProgramIdTest, ASessionBusIsKnownByItsAddressOrTheSessionsSocket)
{
    TempDir runtime;  // a runtime folder, with or without a socket "bus"
    const std::string folder = runtime.path().string();
    const std::string withSocket = folder + "/with";
    std::filesystem::create_directories(withSocket);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = withSocket + "/bus";
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    WriteBytes(folder + "/bus", "");  // a plain file is no bus

    struct Case {
        const char* address;
        const char* runtime;
        bool known;
    };
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", nullptr, true},
        {"", nullptr, false},
        {nullptr, nullptr, false},
        {nullptr, "", false},
        {nullptr, withSocket.c_str(), true},
        {"", withSocket.c_str(), true},
        {nullptr, folder.c_str(), false},
        {nullptr, "/nonexistent", false},
    };
    for (const Case& c : cases) {
        const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", c.address);
        const ScopedVariable run("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(core::SessionBusKnown(), c.known)
            << (c.address ? c.address : "(unset)") << " " << (c.runtime ? c.runtime : "(unset)");
    }
    close(fd);
}

}  // namespace
