// The korvane program itself, started as a person starts it.

#include "support/ManagedDisplay.h"
#include "support/ProgramDriver.h"
#include "support/TempDir.h"
#include "support/WebProcess.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The process catches `signal` (its handler is installed).
bool Catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

TEST(ProgramTest, TerminationBySignalSavesBothFilesAndExitsZero)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir dir;
        WriteBytes("urls.txt", "1\r\nhttp://127.0.0.1:9/\r\n");
        ProgramDriver program(ProgramPlace::TestDisplay());
        EXPECT_EQ(program.WindowsOnceThereAre(1).size(), 1u);
        program.Signal(signal);
        EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
        EXPECT_EQ(ReadBytes("urls.txt").substr(0, 29), "100\r\nhttp://127.0.0.1:9/\r\n \r\n");
        EXPECT_EQ(ReadBytes("Korvane.ini"), "305\r\n250\r\n939\r\n707\r\n");
    }
}

TEST(ProgramTest, ASignalDuringStartUpStillSavesAndExitsZero)
{
    // The signal comes as soon as the program can take it: before its
    // windows exist, while the web engine starts.
    TempDir dir;
    WriteBytes("urls.txt", "1\r\nhttp://127.0.0.1:9/\r\n");
    ProgramDriver program(ProgramPlace::TestDisplay());
    ASSERT_TRUE(XWindows::WaitFor([&] { return Catches(program.Pid(), SIGTERM); }, 30s));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 29), "100\r\nhttp://127.0.0.1:9/\r\n \r\n");
    EXPECT_EQ(ReadBytes("Korvane.ini"), "305\r\n250\r\n939\r\n707\r\n");
}

TEST(ProgramTest, ItStartsWithNoPartOfTheWebEngineLoaded)
{
    // The libraries the program's start loads, as the dynamic loader lists
    // them: the engine's come later, from its module, once the window is on
    // screen (the window tests show when).
#ifdef KORVANE_SANITIZED
    GTEST_SKIP() << "the sanitizer build loads the engine's libraries at the start (src/app/CMakeLists.txt)";
#endif
    TempDir dir;
    const ProgramDriver::Run listed = ProgramDriver::RunToEnd(
        ProgramPlace::NoDisplay(), {.environment = {{"LD_TRACE_LOADED_OBJECTS", "1"}}});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("libgtk-3.so"), std::string::npos) << listed.out;
    for (const char* engine : {"libwebkit2gtk", "libjavascriptcoregtk", "libsoup"})
        EXPECT_EQ(listed.out.find(engine), std::string::npos) << engine << " in\n" << listed.out;
}

TEST(ProgramTest, WithoutADisplayItSaysSoAndExitsOne)
{
    TempDir dir;
    ProgramDriver program(ProgramPlace::NoDisplay());
    EXPECT_EQ(program.ExitStatus(), 1);
    const std::string said = program.ErrorOutput();
    EXPECT_NE(said.find("Korvane: "), std::string::npos) << said;
    EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists("urls.txt"));
    EXPECT_FALSE(std::filesystem::exists("Korvane.ini"));
}

TEST(ProgramTest, UnderAWindowManagerThePlacementDoesNotDriftByTheFrame)
{
    ManagedDisplay display;
    ASSERT_FALSE(display.Name().empty());
    TempDir dir;
    for (const std::string placement : {"305\r\n250\r\n939\r\n707\r\n", "100\r\n120\r\n800\r\n600\r\n"}) {
        WriteBytes("Korvane.ini", placement);
        for (int run = 0; run < 2; ++run) {
            ProgramDriver program(ProgramPlace::Display(display.Name()));
            XWindows& x = program.X();
            const auto shown = program.WindowsOnceThereAre(1);
            // Closed once the window manager has framed and placed it where
            // the file says (on a busy machine that can come well after the
            // window shows).
            const std::pair<int, int> corner{std::stoi(placement),
                                             std::stoi(placement.substr(placement.find('\n') + 1))};
            EXPECT_TRUE(!shown.empty() &&
                        XWindows::WaitFor(
                            [&] { return x.Framed(shown[0]) && x.FrameOrigin(shown[0]) == corner; }, 30s));
            program.Signal(SIGTERM);
            EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
            EXPECT_EQ(ReadBytes("Korvane.ini"), placement) << "run " << run;
        }
    }
}

// A signal ends the program whatever box or dialog is open, each opened as a
// person opens it under a window manager.
class SignalWithABoxOpenTest : public ::testing::Test {
protected:
    ManagedDisplay display;
    TempDir dir;
    std::unique_ptr<ProgramDriver> driver;
    XWindows::Window main = 0;

    void SetUp() override
    {
        ASSERT_FALSE(display.Name().empty());
        WriteBytes("urls.txt", "1\r\nhttp://127.0.0.1:9/\r\n");
        driver = std::make_unique<ProgramDriver>(ProgramPlace::Display(display.Name()), Launch());
        const auto shown = driver->WindowsOnceThereAre(1);
        ASSERT_EQ(shown.size(), 1u);
        main = shown[0];
        ASSERT_TRUE(driver->BecomesActive(main));
    }

    // How the program is started, in the working folder on the test's display.
    virtual ProgramLaunch Launch() { return {}; }

    // Sends the signal; the program must end at once with status 0, having
    // saved both files.
    void ExpectEndsAndSaves(int signal)
    {
        const auto sent = Clock::now();
        driver->Signal(signal);
        EXPECT_EQ(driver->ExitStatus(20s), 0) << driver->ErrorOutput();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        std::cout << "ended " << took.count() << " ms after the signal\n";
        EXPECT_EQ(ReadBytes("Korvane.ini").substr(0, 5), "305\r\n");
    }
};

// The register dialog alone, or a box over it (what is entered there, if
// anything, decides which), and the signal that comes then.
struct BoxOverTheDialog {
    const char* name;
    const char* entered;  // nullptr: the dialog alone
    int signal;
};

void PrintTo(const BoxOverTheDialog& c, std::ostream* out) { *out << c.name; }

class SignalWithTheRegisterDialogTest : public SignalWithABoxOpenTest,
                                        public ::testing::WithParamInterface<BoxOverTheDialog> {};

TEST_P(SignalWithTheRegisterDialogTest, EndsAndSaves)
{
    const BoxOverTheDialog& c = GetParam();
    const XWindows::Window dialog = driver->OpenRegisterDialog(main);
    ASSERT_NE(dialog, 0u);
    if (c.entered) {
        driver->Register(dialog, c.entered);
        const auto shown = driver->WindowsOnceThereAre(3);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(driver->X().Title(shown.back()), "Korvane");
    }
    ExpectEndsAndSaves(c.signal);
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 29), "100\r\nhttp://127.0.0.1:9/\r\n \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SignalWithTheRegisterDialogTest,
    ::testing::Values(BoxOverTheDialog{"TheRegisterDialog", nullptr, SIGTERM},
                      // no channel number: the message box
                      BoxOverTheDialog{"AMessageBoxOverTheRegisterDialog", "100", SIGHUP},
                      // not an integer: the error box
                      BoxOverTheDialog{"TheErrorBoxOverTheRegisterDialog", "abc", SIGINT}),
    [](const ::testing::TestParamInfo<BoxOverTheDialog>& info) { return std::string(info.param.name); });

TEST_F(SignalWithABoxOpenTest, TheErrorBoxOfAFailedSaveAtClose)
{
    // The channel file cannot be replaced now (a folder took its name): the
    // close shows the error box; the signal must not run the close again.
    std::filesystem::remove("urls.txt");
    std::filesystem::create_directories("urls.txt/in-the-way");
    driver->Key("alt+F4");  // the window manager's close
    const auto shown = driver->WindowsOnceThereAre(2);
    ASSERT_EQ(shown.size(), 2u);
    ExpectEndsAndSaves(SIGTERM);
    EXPECT_TRUE(std::filesystem::is_directory("urls.txt"));
    // A second close would have reported the channel file again, on the
    // error stream since nobody is left to see a box.
    EXPECT_EQ(driver->ErrorOutput().find("urls.txt"), std::string::npos) << driver->ErrorOutput();
}

TEST_F(SignalWithABoxOpenTest, TwoSignalsCloseOnce)
{
    ASSERT_NE(driver->OpenRegisterDialog(main), 0u);
    // The channel file cannot be replaced now: each run of the close sequence
    // reports it once on the error stream.
    std::filesystem::remove("urls.txt");
    std::filesystem::create_directories("urls.txt/in-the-way");
    driver->Signal(SIGHUP);
    ExpectEndsAndSaves(SIGTERM);
    const std::string said = driver->ErrorOutput();
    const auto first = said.find("\"urls.txt\"");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("\"urls.txt\"", first + 1), std::string::npos) << said;
}

// Line `index` of the channel file `file` (line 0 is the count).
std::string ChannelFileLine(const std::string& file, int index)
{
    std::string content = ReadBytes(file);
    for (int i = 0; i < index; ++i) content.erase(0, content.find("\r\n") + 2);
    return content.substr(0, content.find("\r\n"));
}

TEST_F(SignalWithABoxOpenTest, ARegistrationSurvivesAKillRightAfterIt)
{
    // Registered once the engine shows a page: before that there is no page
    // to store, and the register command stores nothing.
    ASSERT_TRUE(XWindows::WaitFor([] { return AWebProcessRuns(); }, 30s));
    const XWindows::Window dialog = driver->OpenRegisterDialog(main);
    ASSERT_NE(dialog, 0u);
    driver->Register(dialog, "5");
    // The page on show is in channel 05 on disk while the program still runs
    // (the start address, or nothing yet where its load has not begun); then
    // it is killed, as at a logout that would not wait.
    std::string stored;
    EXPECT_TRUE(XWindows::WaitFor(
        [&] {
            // The program's own save writes all 100 channels; channel 05
            // holds the filler until the registration.
            stored = ChannelFileLine("urls.txt", 1 + 5);
            return ChannelFileLine("urls.txt", 0) == "100" && stored != " ";
        },
        30s));
    EXPECT_TRUE(stored == "about:blank" || stored.empty()) << stored;
    driver->Signal(SIGKILL);
    EXPECT_EQ(driver->ExitStatus(), 128 + SIGKILL);
    EXPECT_EQ(ChannelFileLine("urls.txt", 0), "100");
    EXPECT_EQ(ChannelFileLine("urls.txt", 1), "http://127.0.0.1:9/");
    EXPECT_EQ(ChannelFileLine("urls.txt", 1 + 5), stored);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // urls.txt, stderr.txt
}

// The working folder is a small file system of its own that is full: a
// tmpfs in a mount namespace of the program's own. Where the test may not
// mount, a file size limit stands in (writes then fail as "File too large").
class FullDiskTest : public SignalWithABoxOpenTest {
protected:
    ProgramLaunch Launch() override
    {
        ProgramLaunch launch;
        launch.inProcess = [folder = dir.path().string()] {
            const std::string old = ReadBytes("urls.txt");
            if (unshare(CLONE_NEWNS) == 0 &&
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0 && chdir(folder.c_str()) == 0) {
                WriteBytes("urls.txt", old);
                std::ofstream fill("fill", std::ios::binary);
                const std::string block(4096, 'x');
                while (fill.write(block.data(), block.size())) fill.flush();
            } else {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{16, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        };
        return launch;
    }

    // The working folder as the program sees it.
    std::string Seen(const std::string& name) const
    {
        return "/proc/" + std::to_string(driver->Pid()) + "/root" + dir.path().string() + "/" + name;
    }
};

TEST_F(FullDiskTest, ARegistrationThatCannotBeSavedIsReportedAtOnceAndTheFileStays)
{
    const std::string old = ReadBytes(Seen("urls.txt"));
    ASSERT_EQ(old, "1\r\nhttp://127.0.0.1:9/\r\n");
    const XWindows::Window dialog = driver->OpenRegisterDialog(main);
    ASSERT_NE(dialog, 0u);
    driver->Register(dialog, "5");
    // The dialog goes and the error box comes, over the main window. Until
    // the dialog has gone, the window beside the main one may still be it.
    XWindows::Window box = 0;
    EXPECT_TRUE(XWindows::WaitFor(
        [&] {
            const auto shown = driver->X().ShownWindowsOf(driver->Pid());
            box = shown.size() == 2 && shown.back() != main && shown.back() != dialog ? shown.back() : 0;
            return box != 0;
        },
        30s));
    EXPECT_EQ(driver->X().Title(box), "Korvane");
    EXPECT_EQ(ReadBytes(Seen("urls.txt")), old);
    for (const auto& entry : std::filesystem::directory_iterator(Seen("")))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".urls.txt")) << entry.path();

    // The close tries once more, and says on the error stream that it could not.
    driver->Signal(SIGTERM);
    EXPECT_EQ(driver->ExitStatus(), 0);
    const std::string said = driver->ErrorOutput();
    EXPECT_NE(said.find("\"urls.txt\""), std::string::npos) << said;
    EXPECT_TRUE(said.find("No space left on device") != std::string::npos ||
                said.find("File too large") != std::string::npos)
        << said;
}

TEST(ProgramTest, PlacementValuesAtTheEdgesOfIntShowTheWindowWithoutToolkitErrors)
{
    const std::string lowest = std::to_string(std::numeric_limits<int>::min());
    const std::string highest = std::to_string(std::numeric_limits<int>::max());
    for (const std::vector<std::string>& values : {std::vector<std::string>{lowest, lowest, lowest, lowest},
                                                   {highest, highest, highest, highest},
                                                   {"0", "0", highest, highest},
                                                   {highest, lowest, lowest, highest}}) {
        TempDir dir;
        std::string file;
        for (const std::string& value : values) file += value + "\r\n";
        SCOPED_TRACE(file);
        WriteBytes("Korvane.ini", file);
        ProgramDriver program(ProgramPlace::TestDisplay());
        EXPECT_EQ(program.WindowsOnceThereAre(1).size(), 1u);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.ExitStatus(), 0);
        const std::string said = program.ErrorOutput();
        for (const char* toolkitError : {"Gtk-", "Gdk-", "GLib-", "cairo", "pixman", "X Window System error"})
            EXPECT_EQ(said.find(toolkitError), std::string::npos) << said;
    }
}

TEST(ProgramTest, AnEngineModuleCutShortIsSaidInTheBoxAndTheCloseSavesBothFiles)
{
    // A copy of the program beside a copy of its engine's module that ends
    // part way, as a full disk or a broken copy leaves one: the loader would
    // map the missing part all the same, and the first touch of it kill the
    // program.
    TempDir dir;
    std::filesystem::create_directory("bin");
    std::filesystem::copy_file(BuiltProgramFile(), "bin/korvane");
    const std::string module = ReadBytes(BuiltProgramFile().parent_path() / "korvane-engine.so");
    ASSERT_GT(module.size(), 200000u);
    WriteBytes("bin/korvane-engine.so", module.substr(0, 200000));
    WriteBytes("urls.txt", "1\r\nhttp://127.0.0.1:9/\r\n");
    ProgramLaunch launch;
    launch.program = std::filesystem::absolute("bin/korvane");
    ProgramDriver program(ProgramPlace::TestDisplay(), std::move(launch));
    // The window, then the box over it once the engine's load has failed.
    const auto shown = program.WindowsOnceThereAre(2);
    ASSERT_EQ(shown.size(), 2u) << program.ErrorOutput();
    EXPECT_EQ(program.X().Title(shown[0]), "Korvane");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.ExitStatus(), 0) << program.ErrorOutput();
    EXPECT_EQ(ReadBytes("urls.txt").substr(0, 29), "100\r\nhttp://127.0.0.1:9/\r\n \r\n");
    EXPECT_EQ(ReadBytes("Korvane.ini"), "305\r\n250\r\n939\r\n707\r\n");
}

TEST(ProgramTest, AChannelFileThatIsAPipeEndsTheStartAtOnceAndASignalEndsTheBox)
{
    TempDir dir;
    ASSERT_EQ(mkfifo("urls.txt", 0600), 0);
    ProgramDriver program(ProgramPlace::TestDisplay());
    // Only the error box shows, with nobody writing to the pipe.
    const auto shown = program.WindowsOnceThereAre(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(program.X().Title(shown[0]), "Korvane");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.ExitStatus(), 1) << program.ErrorOutput();
    EXPECT_TRUE(std::filesystem::is_fifo("urls.txt"));
    EXPECT_FALSE(std::filesystem::exists("Korvane.ini"));
}

}  // namespace
