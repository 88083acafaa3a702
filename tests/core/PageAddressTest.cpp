#include "core/PageAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(PageAddressTest, OnlyTheWebIsWhereAPageMaySendThePane)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1/x", true},
        {"HTTPS://example.org/", true},
        {" \thttps://example.org/", true},
        {"ht\ntp://example.org/", true},  // the line break is dropped first
        {"file:///etc/passwd", false},
        {"FILE:///proc/self/cwd/urls.txt", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"javascript:alert(1)", false},
        {"about:blank", false},
        {"blob:http://127.0.0.1/1234", false},
        {"ftp://example.org/", false},
        {"httpx://example.org/", false},
        {"/etc/passwd", false},
        {"", false},
        {"1http://x/", false},
    };
    for (const auto& [address, web] : cases) EXPECT_EQ(core::IsWebAddress(address), web) << address;
}

TEST(PageAddressTest, DownloadsComeFromTheWebOrThePageNeverFromLocalFiles)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1/f.zip", true},
        {"https://x/f", true},
        {"data:application/zip;base64,UEs=", true},
        {"blob:http://x/uuid", true},
        {"file:///dev/zero", false},
        {"File:///etc/passwd", false},
        {"resource:///x", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(core::MayDownloadFrom(address), allowed) << address;
}

TEST(PageAddressTest, UserInfoIsFoundAndTheRealHostNamed)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"http://accounts.bank.example%2F@127.0.0.1/", "127.0.0.1"},
        {"http://user:pass@example.org:8080/path", "example.org:8080"},
        {"https://a@b@evil.example/", "evil.example"},
        {"http:\\\\fake.example@real.example\\x", "real.example"},
        {"http:fake@real.example", "real.example"},
        {"http://@real.example/", "real.example"},
        {"http://example.org/a@b", std::nullopt},
        {"http://example.org?x=a@b", std::nullopt},
        {"http://example.org#a@b", std::nullopt},
        {"http://example.org/", std::nullopt},
        {"mailto:someone@example.org", std::nullopt},
        {"ftp://user@example.org/", std::nullopt},
    };
    for (const auto& [address, host] : cases) EXPECT_EQ(core::HostBehindUserInfo(address), host) << address;
}

TEST(PageAddressTest, PortsTheEngineBlocksAreKnown)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:1/", true},
        {"http://127.0.0.1:25", true},
        {"https://example.org:6667/x", true},
        {"http://user@example.org:22/", true},
        {"http://example.org:0022/", true},
        {"http://[::1]:21/", true},
        {"http://127.0.0.1/", false},
        {"http://127.0.0.1:8080/x:25", false},
        {"http://[::1]/", false},
        {"http://example.org:80/", false},
        {"http://example.org:/", false},
        {"http://example.org:99999/", false},
        {"file://host:25/x", false},
    };
    for (const auto& [address, blocked] : cases) EXPECT_EQ(core::HasBlockedPort(address), blocked) << address;
}

}  // namespace
