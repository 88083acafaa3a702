// The program as a desktop sees it: the window class that task bars match to
// the menu entry, and the icon the window shows.

#include "support/ProgramDriver.h"
#include "support/TempDir.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// How the program is started in the working directory with its icon theme
// folders set to `dataDirs`, standard error into stderr.txt.
ProgramLaunch WithDataDirs(const std::string& dataDirs)
{
    return {.environment = {{"XDG_DATA_DIRS", dataDirs}}};
}

int StopAndWait(ProgramDriver& program)
{
    program.Signal(SIGTERM);
    return program.ExitStatus();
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
    TempDir dir;
    ProgramDriver program(ProgramPlace::TestDisplay(), WithDataDirs(KORVANE_BUILD_SHARE ":/usr/share"));
    XWindows& x = program.X();
    ASSERT_TRUE(x.Connected());
    const XWindows::Window window = program.FirstWindow();
    ASSERT_NE(window, 0u) << program.ErrorOutput();

    const auto [name, windowClass] = x.Class(window);
    EXPECT_EQ(name, "korvane");
    EXPECT_EQ(windowClass, "korvane");
    EXPECT_EQ(DesktopEntryValue("StartupWMClass"), windowClass);
    EXPECT_EQ(DesktopEntryValue("Icon"), "korvane");

    const IconList icons = ReadIconList(x.Cardinals(window, "_NET_WM_ICON"));
    EXPECT_TRUE(icons.sizes.count({16, 16})) << "no 16 x 16 picture";
    EXPECT_TRUE(icons.sizes.count({48, 48})) << "no 48 x 48 picture";
    EXPECT_TRUE(icons.drawn);

    EXPECT_EQ(StopAndWait(program), 0) << program.ErrorOutput();
}

TEST(DesktopTest, WithoutTheIconInTheThemeTheWindowHasNoneAndNothingIsWarned)
{
    TempDir dir;
    std::filesystem::create_directory("empty");
    ProgramDriver program(ProgramPlace::TestDisplay(), WithDataDirs((dir.path() / "empty").string()));
    XWindows& x = program.X();
    ASSERT_TRUE(x.Connected());
    const XWindows::Window window = program.FirstWindow();
    ASSERT_NE(window, 0u) << program.ErrorOutput();

    EXPECT_EQ(x.Class(window).second, "korvane");
    EXPECT_TRUE(x.Cardinals(window, "_NET_WM_ICON").empty());

    EXPECT_EQ(StopAndWait(program), 0);
    const std::string said = program.ErrorOutput();
    EXPECT_EQ(said.find("Gtk-"), std::string::npos) << said;
    EXPECT_EQ(said.find("icon"), std::string::npos) << said;
}

}  // namespace
