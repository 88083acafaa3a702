// A damaged home folder never stops the engine: what is in the way of its
// folders is moved aside and the viewer told once, a link never leads the
// program out of its folders, and folders that cannot be mended leave the
// engine on a private session. The real pane, loading a page each time.

#include "support/PaneTest.h"
#include "support/RecordingPresenter.h"

#include "core/ScopeExit.h"
#include "forms/MessageBox.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Damage {
    const char* name;
    const char* item;  // under the home folder
    std::function<void(const fs::path&)> make;
    const char* told;  // a part of what the box says
};

void Pipe(const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }

const Damage kDamages[] = {
    {"a plain file at the media keys' folder", "data/korvane/mediakeys",
     [](const fs::path& at) { WriteBytes(at, "kept"); }, "/data/korvane/mediakeys.damaged\""},
    {"a plain file at the data folder", "data/korvane", [](const fs::path& at) { WriteBytes(at, "kept"); },
     "/data/korvane.damaged\""},
    {"a pipe at the media keys' salt", "data/korvane/mediakeys/v1/salt", Pipe,
     "/data/korvane/mediakeys/v1/salt.damaged\""},
    {"a pipe at the storage's salt", "data/korvane/storage/salt", Pipe,
     "/data/korvane/storage/salt.damaged\""},
    {"a link to another folder at the cache folder", "cache/korvane",
     [](const fs::path& at) {
         fs::create_directory_symlink(at.parent_path().parent_path() / "elsewhere", at);
     },
     "/cache/korvane.damaged\""},
    {"a plain file where the base folder belongs", "data", [](const fs::path& at) { WriteBytes(at, "kept"); },
     "プライベートセッション"},
};

TEST(EngineFoldersTest, TheEngineStartsOnFreshFoldersAndTheViewerIsToldOnce)
{
    LocalServer server;
    server.Page("/page", "<title>page</title>");
    server.Page("/next", "<title>next</title>");
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        TempDir home;
        // The folders as a run leaves them, and a folder of the user's elsewhere.
        fs::create_directories("data/korvane/mediakeys/v1");
        fs::create_directories("data/korvane/storage");
        fs::create_directories("cache/korvane");
        WriteBytes("data/korvane/mediakeys/v1/salt", "12345678");
        WriteBytes("data/korvane/storage/salt", "12345678");
        fs::create_directory("elsewhere");
        fs::permissions("elsewhere", fs::perms(0755));
        fs::remove_all(damage.item);
        damage.make(home.path() / damage.item);
        const fs::file_type kind = fs::symlink_status(damage.item).type();

        RecordingPresenter presenter;
        forms::MessagePresenter* previous = forms::SetMessagePresenter(&presenter);
        const core::ScopeExit restore([&] { forms::SetMessagePresenter(previous); });
        browser::EngineSettings settings = EngineSettingsFromEnvironment();
        settings.dataFolder = (home.path() / "data" / "korvane").string();
        settings.cacheFolder = (home.path() / "cache" / "korvane").string();
        {
            forms::TForm form{nullptr, {"Pane", {0, 0, 800, 600}}};
            browser::WebKitPane pane{
                form.Client(), {0, 0, 800, 600}, 0, std::make_shared<browser::EngineContext>(settings)};
            std::vector<std::string> loaded;
            pane.OnDownloadComplete = [&](forms::TObject*) {
                loaded.push_back(core::WideToUtf8(pane.LocationURL()));
            };
            form.Show();
            pane.Navigate(core::Utf8ToWide(server.Url("/page")));
            ASSERT_TRUE(PumpUntil([&] { return !loaded.empty() && presenter.boxes.size() >= 1; }, 20s,
                                  "the page and the box"));
            EXPECT_EQ(loaded.back(), server.Url("/page"));
            // Nothing more is told at the next page.
            pane.Navigate(core::Utf8ToWide(server.Url("/next")));
            ASSERT_TRUE(PumpUntil([&] { return loaded.size() >= 2; }, 20s, "the next page"));
            EXPECT_EQ(loaded.back(), server.Url("/next"));
        }
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].kind, "error");
        EXPECT_NE(presenter.boxes[0].text.find(damage.told), std::string::npos) << presenter.boxes[0].text;
        if (std::string(damage.told).ends_with(".damaged\"")) {
            const std::string aside = std::string(damage.item) + ".damaged";
            EXPECT_EQ(fs::symlink_status(aside).type(), kind);
        } else {
            // The private session kept nothing on disk.
            EXPECT_EQ(ReadBytes("data"), "kept");
        }
        // The folder a link led to keeps its mode and gets nothing.
        EXPECT_EQ(fs::status("elsewhere").permissions(), fs::perms(0755));
        EXPECT_TRUE(fs::is_empty("elsewhere"));
    }
}

}  // namespace
