// The program as a desktop sees it: the window class that task bars match to
// the menu entry, and the icon the window shows.

#include "support/Program.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Starts the program in the working directory with its icon theme folders
// set to `dataDirs`, standard error into stderr.txt.
pid_t StartWithDataDirs(const std::string& dataDirs)
{
    return StartProgram({}, {{"XDG_DATA_DIRS", dataDirs}});
}

int StopAndWait(pid_t pid)
{
    kill(pid, SIGTERM);
    return WaitForExit(pid);
}

// The program's window, once it is on show.
XWindows::Window WaitForWindowOf(XWindows& x, pid_t pid)
{
    std::vector<XWindows::Window> shown;
    XWindows::WaitFor(
        [&] {
            shown = x.ShownWindowsOf(pid);
            return !shown.empty();
        },
        30s);
    return shown.empty() ? 0 : shown.front();
}

// The sizes in a _NET_WM_ICON list (width, height, then the pixels, for each
// picture), and whether any pixel is drawn.
struct IconList {
    std::set<std::pair<unsigned long, unsigned long>> sizes;
    bool drawn = false;
};

IconList ReadIconList(const std::vector<unsigned long>& data)
{
    IconList list;
    for (std::size_t at = 0; at + 2 <= data.size();) {
        const unsigned long width = data[at], height = data[at + 1];
        const std::size_t end = at + 2 + width * height;
        if (width == 0 || height == 0 || end > data.size()) break;
        list.sizes.insert({width, height});
        for (std::size_t i = at + 2; i < end; ++i)
            if ((data[i] >> 24) != 0) list.drawn = true;  // alpha
        at = end;
    }
    return list;
}

// The line of the menu entry that starts with `key=`, without the key.
std::string DesktopEntryValue(const std::string& key)
{
    std::istringstream entry(ReadBytes(KORVANE_SOURCE_DIR "/data/korvane.desktop"));
    for (std::string line; std::getline(entry, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

TEST(DesktopTest, TheWindowCarriesTheMenuEntrysClassAndShowsTheInstalledIcon)
{
    XWindows x(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    ASSERT_TRUE(x.Connected());
    TempDir dir;
    const pid_t pid = StartWithDataDirs(KORVANE_BUILD_SHARE ":/usr/share");
    const XWindows::Window window = WaitForWindowOf(x, pid);
    ASSERT_NE(window, 0u) << ReadBytes("stderr.txt");

    const auto [name, windowClass] = x.Class(window);
    EXPECT_EQ(name, "korvane");
    EXPECT_EQ(windowClass, "korvane");
    EXPECT_EQ(DesktopEntryValue("StartupWMClass"), windowClass);
    EXPECT_EQ(DesktopEntryValue("Icon"), "korvane");

    const IconList icons = ReadIconList(x.Cardinals(window, "_NET_WM_ICON"));
    EXPECT_TRUE(icons.sizes.count({16, 16})) << "no 16 x 16 picture";
    EXPECT_TRUE(icons.sizes.count({48, 48})) << "no 48 x 48 picture";
    EXPECT_TRUE(icons.drawn);

    EXPECT_EQ(StopAndWait(pid), 0) << ReadBytes("stderr.txt");
}

TEST(DesktopTest, WithoutTheIconInTheThemeTheWindowHasNoneAndNothingIsWarned)
{
    XWindows x(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    ASSERT_TRUE(x.Connected());
    TempDir dir;
    std::filesystem::create_directory("empty");
    const pid_t pid = StartWithDataDirs((dir.path() / "empty").string());
    const XWindows::Window window = WaitForWindowOf(x, pid);
    ASSERT_NE(window, 0u) << ReadBytes("stderr.txt");

    EXPECT_EQ(x.Class(window).second, "korvane");
    EXPECT_TRUE(x.Cardinals(window, "_NET_WM_ICON").empty());

    EXPECT_EQ(StopAndWait(pid), 0);
    const std::string said = ReadBytes("stderr.txt");
    EXPECT_EQ(said.find("Gtk-"), std::string::npos) << said;
    EXPECT_EQ(said.find("icon"), std::string::npos) << said;
}

}  // namespace
