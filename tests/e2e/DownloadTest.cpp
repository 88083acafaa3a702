// Files the pane cannot show are saved into the download folder, and no file
// already there is ever touched.

#include "support/Click.h"
#include "support/PaneTest.h"

#include "browser/DownloadSaver.h"
#include "core/DownloadFile.h"
#include "forms/Messages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <set>

namespace {

using namespace std::chrono_literals;

// The test's folder for downloads, made before the pane that saves there.
struct DownloadFolder {
    // Declared before `folder`, which is built from its path. Keeping the download folder one
    // level down lets tests see anything written beside it.
    TempDir root;
    std::filesystem::path folder = root.path() / "Downloads";

    DownloadFolder() { std::filesystem::create_directory(folder); }
};

// Where a test's pane saves, given the test's folders.
using PlaceFor = std::function<browser::DownloadPlace(const DownloadFolder&)>;

// The second member is the space a download must leave free; nullopt sets none, and the disk tests
// put a number there.
browser::DownloadPlace IntoTheFolder(const DownloadFolder& made)
{
    return {made.folder.string(), std::nullopt};
}

// The order of the bases matters: DownloadFolder comes first, so the folder exists when PaneTest
// is constructed with settings that name it. Swapped, `place(*this)` would read a folder not yet
// made.
class DownloadTest : protected DownloadFolder, public PaneTest {
protected:
    explicit DownloadTest(const PlaceFor& place = IntoTheFolder) : PaneTest(Saving(place(*this)))
    {
        server.Page("/page", "<title>page</title><p>a page</p>");
    }

    // Static because it runs while the arguments for the PaneTest base are worked out, before
    // there is a fixture to call a member on. Only the download place differs from the settings of
    // the environment.
    static browser::EngineSettings Saving(browser::DownloadPlace place)
    {
        browser::EngineSettings settings = EngineSettingsFromEnvironment();
        settings.downloads = std::move(place);
        return settings;
    }

    // One text for each download still running; a finished, failed or stopped one has no line.
    std::vector<std::string> Progress() { return probe.DownloadsMadeNow().Progress().Texts(); }

    // Shows `html` and waits until its script has run.
    void Show(const std::string& path, const std::string& html)
    {
        server.Page(path, html);
        Open(server.Url(path));
        ASSERT_TRUE(WaitForCompletion());
        ASSERT_EQ(Evaluate("document.readyState"), "complete");
    }

    // Serves `body` with a header that tells the browser to save it under `filename`. Calling it
    // again for the same path replaces what the server sends next.
    void Attachment(const std::string& path, const std::string& filename, const std::string& body)
    {
        server.Resource(path, "application/octet-stream", body,
                        {{"Content-Disposition", "attachment; filename=\"" + filename + "\""}});
    }

    // Lists whatever is in the folder at this moment, the partial file of a running download
    // included, so tests wait before they rely on the list.
    std::set<std::string> Files(const std::filesystem::path& where) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(where))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Asks for `path` over the page on show, and waits until the download's
    // notice is up and the page has answered once more (whatever the
    // download did to the page would have come before).
    ::testing::AssertionResult Download(const std::string& path)
    {
        // The old notice and the request count are taken before navigating, since the wait is for
        // a change in both. A download whose notice reads the same as the one already up would
        // therefore time out here.
        const std::string before = probe.Notice();
        const int requests = server.Requests(path);
        pane.Navigate(core::Utf8ToWide(server.Url(path)));
        const auto noticed = PumpUntil(
            [&] {
                return server.Requests(path) > requests && !probe.Notice().empty() &&
                       probe.Notice() != before;
            },
            20s, "the notice of the download of " + path);
        return noticed ? RoundTrip() : noticed;
    }

    // Gives the tests a page that a download must not replace. It counts as one completion, which
    // is why they later expect `completions` to be still 1.
    void ShowPage()
    {
        Open(server.Url("/page"));
        ASSERT_TRUE(WaitForCompletion());
    }
};

TEST_F(DownloadTest, AnAttachmentTwiceGivesTwoFilesAndThePageStays)
{
    ShowPage();
    Attachment("/file", "report.txt", "first");
    ASSERT_TRUE(Download("/file"));
    EXPECT_NE(probe.Notice().find("report.txt"), std::string::npos) << probe.Notice();
    EXPECT_NE(probe.Notice().find(folder.string()), std::string::npos) << probe.Notice();
    Attachment("/file", "report.txt", "second");
    pane.Navigate(core::Utf8ToWide(server.Url("/file")));
    // A running download already has a file in the folder, so two files do not mean that the
    // second is complete. The notice with its name is awaited as well before the contents are
    // read.
    ASSERT_TRUE(PumpUntil([&] { return Files(folder).size() == 2; }, 20s));
    ASSERT_TRUE(PumpUntil([&] { return probe.Notice().find("report (1).txt") != std::string::npos; }, 20s));

    EXPECT_EQ(Files(folder), (std::set<std::string>{"report.txt", "report (1).txt"}));
    EXPECT_EQ(ReadBytes(folder / "report.txt"), "first");
    EXPECT_EQ(ReadBytes(folder / "report (1).txt"), "second");
    // A download is no page: the page on show and its address stay.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Location(), server.Url("/page"));
    EXPECT_EQ(webkit_web_view_get_uri(probe.ViewMadeNow()), server.Url("/page"));
}

TEST_F(DownloadTest, AFileAlreadyThereIsUntouched)
{
    WriteBytes(folder / "keep.txt", "the user's own");
    // Sets both times of the file to a moment far in the past, so that any write to it, even one
    // of the same bytes, would show in the modification time checked below.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "keep.txt").c_str(), old, 0), 0);
    ShowPage();
    Attachment("/keep", "keep.txt", "from the server");
    ASSERT_TRUE(Download("/keep"));

    EXPECT_EQ(ReadBytes(folder / "keep.txt"), "the user's own");
    struct stat info;
    ASSERT_EQ(stat((folder / "keep.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(ReadBytes(folder / "keep (1).txt"), "from the server");
    EXPECT_EQ(Files(folder), (std::set<std::string>{"keep.txt", "keep (1).txt"}));
}

TEST_F(DownloadTest, NamesWithFoldersOrHiddenLandInsideTheFolderUnderSafeNames)
{
    // Taken before any download, to compare with the same listing afterwards: a file that escaped
    // by one level would appear in it.
    const std::set<std::string> outside = Files(root.path());
    ShowPage();
    struct Case {
        std::string suggested;
        std::string saved;
    };
    // Followed literally from the download folder, "../../x.sh" would climb past the test's root
    // into its parent, which is why that place is checked too. Only the last part of a path is
    // kept, and a leading dot is dropped.
    const Case cases[] = {{"../../x.sh", "x.sh"}, {".hidden", "hidden"}, {"/tmp/abs.bin", "abs.bin"}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "/f" + std::to_string(n++);
        Attachment(path, c.suggested, "bytes of " + c.suggested);
        ASSERT_TRUE(Download(path)) << c.suggested;
        EXPECT_EQ(ReadBytes(folder / c.saved), "bytes of " + c.suggested) << c.suggested;
    }
    EXPECT_EQ(Files(folder), (std::set<std::string>{"x.sh", "hidden", "abs.bin"}));
    EXPECT_EQ(Files(root.path()), outside);
    EXPECT_FALSE(std::filesystem::exists(root.path().parent_path() / "x.sh"));
    // Nothing saved is made runnable.
    struct stat info;
    ASSERT_EQ(stat((folder / "x.sh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);
}

TEST_F(DownloadTest, ADownloadCutShortLeavesNothingBehindAndSaysSo)
{
    // The user's file has the name that the download asks for, so clearing up after the failure
    // must remove the partial file and not the one called big.bin.
    WriteBytes(folder / "big.bin", "the user's own");
    ShowPage();
    server.CutShort("/big", "application/octet-stream", std::string(64 * 1024, 'x'),
                    {{"Content-Disposition", "attachment; filename=\"big.bin\""}});
    ASSERT_TRUE(Download("/big"));
    EXPECT_NE(probe.Notice().find(forms::messages::DownloadFailed("big.bin", "")), std::string::npos)
        << probe.Notice();
    EXPECT_EQ(Files(folder), std::set<std::string>{"big.bin"});
    EXPECT_EQ(ReadBytes(folder / "big.bin"), "the user's own");
    EXPECT_EQ(Location(), server.Url("/page"));
}

TEST_F(DownloadTest, ATypeThePaneCannotShowIsSavedToo)
{
    ShowPage();
    // Sent without a Content-Disposition header: the type alone turns it into a download, and the
    // name comes from the address.
    server.Resource("/archive.zip", "application/zip", "PK\x03\x04 not really");
    ASSERT_TRUE(Download("/archive.zip"));
    EXPECT_EQ(Files(folder), std::set<std::string>{"archive.zip"});
    EXPECT_EQ(Location(), server.Url("/page"));
    EXPECT_EQ(completions, 1);
}

// A page saves nothing by itself: not from hidden frames, not from a
// script's navigation. The viewer's click on a download link saves one file.
TEST_F(DownloadTest, APageSavesNothingWithoutAClickAndOneFileWithIt)
{
    std::string frames;
    for (int i = 0; i < 5; ++i) {
        const std::string path = "/hidden" + std::to_string(i);
        Attachment(path, "hidden" + std::to_string(i) + ".html", "<script>alert(1)</script>");
        frames += "<iframe style='display:none' src='" + path + "'></iframe>";
    }
    Attachment("/scripted", "scripted.txt", "by a script");
    Attachment("/clicked", "clicked.txt", "asked for");
    // The link fills the whole view, so a click anywhere on the page hits it. The timer makes the
    // script's navigation run on its own, with no click behind it.
    Show("/attachments",
         "<style>body{margin:0}a{display:block;width:100vw;height:100vh}</style>"
         "<a href='/clicked'>download</a>" +
             frames + "<script>setTimeout(() => { location.href = '/scripted'; }, 0);</script>");
    // All five frames and the script must have reached the server, and the refusal must be on
    // show, before going on. Otherwise a folder without their files could merely mean that they
    // had not been asked for yet.
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int i = 0; i < 5; ++i)
                if (server.Requests("/hidden" + std::to_string(i)) == 0) return false;
            return server.Requests("/scripted") > 0 && probe.Notice() == forms::messages::DownloadNotAsked();
        },
        20s));
    EXPECT_EQ(Location(), server.Url("/attachments"));

    ClickAt(GTK_WIDGET(probe.ViewMadeNow()), 100, 100);
    ASSERT_TRUE(PumpUntil([&] { return probe.Notice().find("clicked.txt") != std::string::npos; }, 20s));
    // Checked only after the click's file is saved, so this one list shows both that the click
    // worked and that none of the six earlier attempts left a file.
    EXPECT_EQ(Files(folder), std::set<std::string>{"clicked.txt"});
    EXPECT_EQ(ReadBytes(folder / "clicked.txt"), "asked for");
    EXPECT_EQ(Location(), server.Url("/attachments"));
}

TEST_F(DownloadTest, TheStopButtonEndsARunningDownloadAndLeavesNothing)
{
    ShowPage();
    server.Trickle("/endless", "application/octet-stream", std::string(16 * 1024, 'x'),
                   {{"Content-Disposition", "attachment; filename=\"endless.bin\""}});
    // Download() would not do here: it waits for a notice, and this transfer goes on without end
    // until it is stopped.
    Open(server.Url("/endless"));
    // Under way: its line shows its name, and its partial file is there.
    ASSERT_TRUE(PumpUntil([&] { return Progress().size() == 1 && !Files(folder).empty(); }, 20s));
    EXPECT_NE(Progress()[0].find("endless.bin"), std::string::npos) << Progress()[0];
    Gtk::Button* stop = probe.DownloadsMadeNow().Progress().StopButton(0);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->get_label(), "中止");
    // A person clicks the button once it is on the screen, laid out.
    ASSERT_TRUE(PumpUntil(
        [&] {
            GtkWidget* button = GTK_WIDGET(stop->gobj());
            return gtk_widget_get_mapped(button) && gtk_widget_get_allocated_width(button) > 5 &&
                   gtk_widget_get_allocated_height(button) > 5;
        },
        20s, "the stop button on screen"));
    // The point lies inside the button because the wait above asked for more than 5 pixels each
    // way; before layout the click could miss.
    ClickAt(GTK_WIDGET(stop->gobj()), 5, 5);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return probe.Notice() ==
                   forms::messages::DownloadFailed("endless.bin", forms::messages::DownloadStopped());
        },
        20s));
    EXPECT_TRUE(Progress().empty());
    // The notice may come before the partial file is gone, so the folder is polled instead of
    // being read once.
    ASSERT_TRUE(PumpUntil([&] { return Files(folder).empty(); }, 20s)) << *Files(folder).begin();
    EXPECT_EQ(Location(), server.Url("/page"));
}

// The reserve is what the download may never cut into: here set to leave
// only a few megabytes of the test's real disk to a download without end.
constexpr unsigned long long kRoomLeft = 8 << 20;

// The place is worked out while the fixture is built, from the free space of that moment, because
// the pane takes its settings once at construction.
class DownloadNearlyFullDiskTest : public DownloadTest {
protected:
    DownloadNearlyFullDiskTest()
        : DownloadTest([](const DownloadFolder& made) {
              const auto space = core::DiskSpaceOf(made.folder.string());
              const unsigned long long free = space ? space->free : 0;
              // With 100 MiB free the reserve becomes 92 MiB, leaving 8 MiB to write. The
              // comparison keeps the unsigned subtraction from wrapping to a huge number when less
              // than that is free.
              return browser::DownloadPlace{made.folder.string(), free > kRoomLeft ? free - kRoomLeft : 0};
          })
    {
    }
};

TEST_F(DownloadNearlyFullDiskTest, ADownloadThatWouldFillTheDiskStopsSayingSoAndLeavesNothing)
{
    const auto space = core::DiskSpaceOf(folder.string());
    // The constructor cannot fail a test over a disk that is unreadable or too full, so both
    // conditions are asserted here, before the download starts.
    ASSERT_TRUE(space.has_value());
    ASSERT_GT(space->free, kRoomLeft);
    ShowPage();
    server.Trickle("/flood", "application/octet-stream", std::string(256 * 1024, 'x'),
                   {{"Content-Disposition", "attachment; filename=\"flood.bin\""}});
    Open(server.Url("/flood"));
    // Waits longer than the other tests, as several megabytes have to arrive in pieces before the
    // reserve is reached.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return probe.Notice() ==
                   forms::messages::DownloadFailed("flood.bin", forms::messages::DownloadDiskFull());
        },
        60s))
        << probe.Notice();
    ASSERT_TRUE(PumpUntil([&] { return Files(folder).empty(); }, 20s));
    EXPECT_TRUE(Progress().empty());
}

class DownloadFullDiskTest : public DownloadTest {
protected:
    DownloadFullDiskTest()
        : DownloadTest([](const DownloadFolder& made) {
              // More than is ever free.
              const auto space = core::DiskSpaceOf(made.folder.string());
              // Free space cannot exceed the total, so a reserve of the whole disk leaves no room
              // for even one byte. If the size cannot be read, the largest number does the same.
              return browser::DownloadPlace{made.folder.string(), space ? space->total : ~0ULL};
          })
    {
    }
};

TEST_F(DownloadFullDiskTest, ADownloadThatCannotFitFromTheStartDoesNotStart)
{
    ShowPage();
    Attachment("/big", "big.bin", std::string(1 << 20, 'x'));
    ASSERT_TRUE(Download("/big"));
    // Compared whole, so the reason must be the full disk and not some other failure.
    EXPECT_EQ(probe.Notice(),
              forms::messages::DownloadFailed("big.bin", forms::messages::DownloadDiskFull()));
    EXPECT_TRUE(Files(folder).empty());
}

// A folder that is a file, and one that is not there: the pane's settings
// name it from the start, as a person's would.
struct UnusableFolder {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    std::filesystem::path below;  // under the test's folder
    int error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it,
// a failure would show the raw bytes of the struct.
void PrintTo(const UnusableFolder& c, std::ostream* out) { *out << c.name; }

// DownloadTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DownloadFolderTest : public DownloadTest, public ::testing::WithParamInterface<UnusableFolder> {
protected:
    DownloadFolderTest()
        : DownloadTest([](const DownloadFolder& made) {
              // Written before the pane is built, so the "file" case finds it in place from the
              // start. GetParam() is static and already set when the fixture is constructed, so
              // the lambda needs no capture.
              WriteBytes(made.root.path() / "file", "not a folder");
              return browser::DownloadPlace{(made.root.path() / GetParam().below).string(), std::nullopt};
          })
    {
    }
};

TEST_P(DownloadFolderTest, AFolderThatCannotBeUsedGivesOneNoticeAndNoDownload)
{
    const std::filesystem::path unusable = root.path() / GetParam().below;
    ShowPage();
    Attachment("/unusable", "report.txt", "bytes");
    ASSERT_TRUE(Download("/unusable"));
    // The whole text is compared, with the path and the error number in it: ENOTDIR where a file
    // stands in the folder's place, ENOENT where nothing does.
    EXPECT_EQ(probe.Notice(),
              forms::messages::DownloadFailed(
                  "report.txt", forms::messages::DownloadFolderUnusable(core::FileError(
                                    unusable.string(), core::FileOperation::Write, GetParam().error))));
    EXPECT_EQ(ReadBytes(root.path() / "file"), "not a folder");
    // A folder that is not there must stay so: the program may not create it, nor the parent above
    // it.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "missing"));
    EXPECT_TRUE(Progress().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Unusable, DownloadFolderTest,
    ::testing::Values(UnusableFolder{"AFile", "file", ENOTDIR},
                      UnusableFolder{"NotThere", std::filesystem::path("missing") / "below", ENOENT}),
    [](const ::testing::TestParamInfo<UnusableFolder>& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, NoMoreThanThreeRunAtOnce)
{
    ShowPage();
    for (int i = 0; i < 4; ++i)
        server.Trickle(
            "/slow" + std::to_string(i), "application/octet-stream", std::string(1024, 'x'),
            {{"Content-Disposition", "attachment; filename=\"slow" + std::to_string(i) + ".bin\""}});
    // Opened one by one, each awaited until its line is up, so that three are surely running when
    // the fourth is asked for. They never end by themselves, so no place becomes free meanwhile.
    for (int i = 0; i < 3; ++i) {
        Open(server.Url("/slow" + std::to_string(i)));
        ASSERT_TRUE(PumpUntil([&] { return Progress().size() == static_cast<std::size_t>(i + 1); }, 20s));
    }
    ASSERT_TRUE(Download("/slow3"));
    EXPECT_EQ(probe.Notice(), forms::messages::DownloadsTooMany(3));
    EXPECT_EQ(Progress().size(), 3u);
    // The refused download must not have taken a line, not even in place of one of the three.
    for (const std::string& line : Progress()) EXPECT_EQ(line.find("slow3"), std::string::npos) << line;
}

TEST_F(DownloadTest, ALongNameIsShortInTheNotice)
{
    ShowPage();
    // 154 bytes with the ending. The file keeps the full name; only the notice shortens it.
    const std::string longName = std::string(150, 'a') + ".txt";
    Attachment("/long", longName, "long");
    ASSERT_TRUE(Download("/long"));
    EXPECT_TRUE(std::filesystem::exists(folder / longName));
    EXPECT_EQ(probe.Notice(),
              forms::messages::DownloadSaved(core::ShortNameForNotice(longName), folder.string()));
    // The comparison above uses the same shortening function as its measure and would pass if that
    // returned the name whole; this limit on the notice's bytes is independent of it.
    EXPECT_LT(probe.Notice().size(), 200u);
}

// The name as the server sent it, in the character set it names: an
// extended name in Shift_JIS, which the engine does not read, and names in
// UTF-8 either way.
TEST_F(DownloadTest, AShiftJisNameIsSavedAsItsText)
{
    ShowPage();
    // The last case carries two names that disagree: the extended one, `filename*`, must win over
    // the plain fallback.
    const std::pair<std::string, std::string> cases[] = {
        {"attachment; filename=\"日本語.txt\"", "日本語.txt"},
        {"attachment; filename*=Shift_JIS''%83%5C%83%74%83%67.txt", "ソフト.txt"},
        {"attachment; filename*=UTF-8''%E6%97%A5%E6%9C%AC.txt; filename=\"fallback.txt\"", "日本.txt"},
    };
    int n = 0;
    for (const auto& [disposition, saved] : cases) {
        SCOPED_TRACE(saved);
        const std::string path = "/attach" + std::to_string(n++);
        server.Resource(path, "application/octet-stream", "bytes of " + saved,
                        {{"Content-Disposition", disposition}});
        ASSERT_TRUE(Download(path));
        EXPECT_NE(probe.Notice().find(saved), std::string::npos) << probe.Notice();
        EXPECT_EQ(ReadBytes(folder / saved), "bytes of " + saved);
    }
}

// A notice is news of the page it came with: a move within the page keeps
// it, the next page takes it away at once (not after its fifteen seconds).
TEST_F(DownloadTest, ANoticeGoesWithItsPage)
{
    server.Page("/next", "<title>next</title><p>the next page</p>");
    ShowPage();
    Attachment("/file", "report.txt", "bytes");
    ASSERT_TRUE(Download("/file"));
    const std::string notice = probe.Notice();
    ASSERT_NE(notice.find("report.txt"), std::string::npos) << notice;

    // A move within the page counts as a completion too, so the wait is for one more than before.
    // The notice is read only after that, when the move has had its chance to clear it.
    const int before = completions;
    Evaluate("location.hash = 'below'");
    ASSERT_TRUE(PumpUntil([&] { return completions > before; }, 20s, "the move within the page"));
    EXPECT_EQ(Location(), server.Url("/page#below"));
    EXPECT_EQ(probe.Notice(), notice);

    Open(server.Url("/next"));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Location(), server.Url("/next"));
    EXPECT_EQ(probe.Notice(), "");

    // The next page's own notice shows as ever.
    ASSERT_TRUE(Download("/file"));
    // The first report.txt is still in the folder, so this one gets a number.
    EXPECT_NE(probe.Notice().find("report (1).txt"), std::string::npos) << probe.Notice();
}

}  // namespace
