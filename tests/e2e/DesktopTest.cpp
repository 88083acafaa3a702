// The program as a desktop sees it: the window class that task bars match to
// the menu entry, and the icon the window shows.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Starts the program in the working directory with its icon theme folders
// set to `dataDirs`, standard error into stderr.txt.
pid_t StartWithDataDirs(const std::string& dataDirs)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        freopen("stderr.txt", "w", stderr);
        execl(KORVANE_BINARY, KORVANE_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int StopAndWait(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class XConnection {
public:
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection()
    {
        if (display_) XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* get() const { return display_; }

    // A property of 32-bit items (Xlib hands them over as longs).
    std::vector<unsigned long> Cardinals(Window window, const char* name) const
    {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        std::vector<unsigned long> result;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1L << 22, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* items = reinterpret_cast<unsigned long*>(data);
            result.assign(items, items + count);
        }
        if (data) XFree(data);
        return result;
    }

    // The viewable top-level window of process `pid`, once it is there.
    Window WaitForWindowOf(pid_t pid) const
    {
        for (int i = 0; i < 300; ++i) {
            if (const Window found = WindowOf(pid)) return found;
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }

private:
    Window WindowOf(pid_t pid) const
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            const auto owner = Cardinals(children[i], "_NET_WM_PID");
            if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid &&
                XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        if (children) XFree(children);
        return found;
    }

    Display* display_;
};

std::pair<std::string, std::string> WindowClass(Display* display, Window window)
{
    XClassHint hint{};
    std::pair<std::string, std::string> result;
    if (XGetClassHint(display, window, &hint)) {
        result = {hint.res_name, hint.res_class};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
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
    XConnection x;
    ASSERT_NE(x.get(), nullptr);
    TempDir dir;
    const pid_t pid = StartWithDataDirs(KORVANE_BUILD_SHARE ":/usr/share");
    const Window window = x.WaitForWindowOf(pid);
    ASSERT_NE(window, 0u) << ReadBytes("stderr.txt");

    const auto [name, windowClass] = WindowClass(x.get(), window);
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
    XConnection x;
    ASSERT_NE(x.get(), nullptr);
    TempDir dir;
    std::filesystem::create_directory("empty");
    const pid_t pid = StartWithDataDirs((dir.path() / "empty").string());
    const Window window = x.WaitForWindowOf(pid);
    ASSERT_NE(window, 0u) << ReadBytes("stderr.txt");

    EXPECT_EQ(WindowClass(x.get(), window).second, "korvane");
    EXPECT_TRUE(x.Cardinals(window, "_NET_WM_ICON").empty());

    EXPECT_EQ(StopAndWait(pid), 0);
    const std::string said = ReadBytes("stderr.txt");
    EXPECT_EQ(said.find("Gtk-"), std::string::npos) << said;
    EXPECT_EQ(said.find("icon"), std::string::npos) << said;
}

}  // namespace
