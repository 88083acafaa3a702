// What the web stores stays within the room its disk has above the reserve
// a download keeps, so that the program's own files can always be written:
// the home and working folders on a small disk of their own, and a page
// that stores as much as it can.

#include "support/LocalServer.h"
#include "support/ManagedDisplay.h"
#include "support/ProgramDriver.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include "core/DownloadFile.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// Stores 8 MiB at a time into IndexedDB, then into Cache Storage, each until
// a write is refused, and then reports how many MiB went in.
constexpr const char* kFillingPage = R"(<title>fill</title><script>
const block = () => new Uint8Array(8 << 20).map((_, i) => i * 7);
async function intoDatabase() {
    const db = await new Promise((ok, fail) => {
        const open = indexedDB.open('fill', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('blocks');
        open.onsuccess = () => ok(open.result);
        open.onerror = () => fail(open.error);
    });
    let stored = 0;
    try {
        for (;;) {
            await new Promise((ok, fail) => {
                const step = db.transaction('blocks', 'readwrite');
                step.objectStore('blocks').put(block(), stored);
                step.oncomplete = ok;
                step.onerror = step.onabort = () => fail(step.error);
            });
            stored += 8;
        }
    } catch (e) {}
    return stored;
}
async function intoCache() {
    let stored = 0;
    try {
        const cache = await caches.open('fill');
        for (;;) {
            await cache.put('/block' + stored, new Response(block()));
            stored += 8;
        }
    } catch (e) {}
    return stored;
}
(async () => {
    const database = await intoDatabase();
    const cache = await intoCache();
    fetch('/full/' + (database + cache));
})();
</script>)";

constexpr unsigned long long kDiskMiB = 320;

// The program on a small disk of its own, showing the page that stores all
// it can.
class SiteDataLimitTest : public ::testing::Test {
protected:
    ManagedDisplay display;  // a window manager gives the register dialog the focus
    TempDir dir;
    LocalServer server;
    std::unique_ptr<ProgramDriver> program;
    XWindows::Window main = 0;
    std::string seen;  // the small disk's folder, as the program sees it

    void SetUp() override
    {
        ASSERT_FALSE(display.Name().empty());
        server.Page("/fill", kFillingPage);
        const std::string channels = "2\r\nabout:blank\r\n" + server.Url("/fill") + "\r\n";
        const std::string folder = dir.path().string();
        ProgramLaunch launch{
            .environment = {{"XDG_DATA_HOME", folder + "/data"}, {"XDG_CACHE_HOME", folder + "/cache"}}};
        // A file system in a mount namespace that goes with the program,
        // whatever becomes of the test.
        launch.inProcess = [folder, channels] {
            const std::string size = "size=" + std::to_string(kDiskMiB) + "m";
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0 || chdir(folder.c_str()) != 0)
                _exit(77);
            WriteBytes("urls.txt", channels);
        };
        program = std::make_unique<ProgramDriver>(ProgramPlace::Display(display.Name()), launch);
        main = program->FirstWindow();
        if (!main && program->ExitStatus(5s) == 77) GTEST_SKIP() << "this test may not mount a file system";
        ASSERT_NE(main, 0u);
        seen = "/proc/" + std::to_string(program->Pid()) + "/root" + folder;
        ASSERT_TRUE(program->ClickKeyOneUntil(main, [&] { return server.Requests("/fill") > 0; }));
        ASSERT_TRUE(PumpUntil([&] { return !server.LastPathUnder("/full/").empty(); }, 120s,
                              "the page to fill storage"));
        // The site may store, within its share of the room above the reserve.
        const int stored = std::stoi(server.LastPathUnder("/full/").substr(6));
        std::cout << "the page stored " << stored << " MiB\n";
        EXPECT_GT(stored, 0);
    }

    void TearDown() override
    {
        if (!program || !main) return;
        program->Signal(SIGTERM);
        EXPECT_EQ(program->ExitStatus(), 0) << program->ErrorOutput();
    }

    core::DiskSpace Disk() const { return core::DiskSpaceOf(seen).value_or(core::DiskSpace{}); }

    // Registers the page on show into channel 05, which must be on the disk at once.
    void ExpectARegistrationIsKept()
    {
        const XWindows::Window dialog = program->OpenRegisterDialog(main);
        ASSERT_NE(dialog, 0u);
        program->Register(dialog, "5");
        // Line 0 is the count, then channel 00, 01, ...
        const auto line = [&](int index) {
            std::string file = ReadBytes(seen + "/urls.txt");
            for (int i = 0; i < index && file.find("\r\n") != std::string::npos; ++i)
                file.erase(0, file.find("\r\n") + 2);
            return file.substr(0, file.find("\r\n"));
        };
        EXPECT_TRUE(
            XWindows::WaitFor([&] { return line(0) == "100" && line(1 + 5) == server.Url("/fill"); }, 30s))
            << ReadBytes(seen + "/urls.txt").substr(0, 300);
    }
};

TEST_F(SiteDataLimitTest, APageFillingStorageLeavesTheReserveFreeAndARegistrationIsKept)
{
    const core::DiskSpace disk = Disk();
    EXPECT_GE(disk.free, core::DownloadReserve(disk.total)) << disk.free << " of " << disk.total;
    ExpectARegistrationIsKept();
}

TEST_F(SiteDataLimitTest, WhenTheDiskFillsFromElsewhereWhatTheWebStoredGoesFirst)
{
    // Another program fills the disk to its last byte.
    {
        std::ofstream fill(seen + "/other", std::ios::binary);
        const std::string block(1 << 16, 'x');
        while (fill.write(block.data(), block.size())) fill.flush();
    }
    ASSERT_LT(Disk().free, 1u << 16);
    // The page's 8 MiB go, and the program's files have room again.
    EXPECT_TRUE(PumpUntil([&] { return Disk().free >= 4u << 20; }, 20s, "the web's data to go"));
    ExpectARegistrationIsKept();
}

}  // namespace
