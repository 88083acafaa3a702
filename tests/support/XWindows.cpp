/*
 * Reads windows' state and acts on them over an X connection of its own. Several queries share
 * Property, which gives no bytes on failure, so its callers check sizes instead of errors.
 * Requests to the window manager go to the root window through AskWindowManager, while clicks and
 * keys go through the X test extension. The objects share one process-wide error handler, counted
 * in looks.
 */
#include "support/XWindows.h"

#include "support/XTestKeys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace {

// Xlib's default handler ends the process on an error such as BadWindow, which a window that
// closes between two requests can cause. With this one the call just reports failure.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's error handler is one for the whole process: the first look installs
// ours, the last one gives the toolkit's back.
int looks = 0;
XErrorHandler toolkitHandler = nullptr;

}  // namespace

XWindows::XWindows(const std::string& display)
{
    if (looks++ == 0) toolkitHandler = XSetErrorHandler(IgnoreError);
    display_ = XOpenDisplay(display.c_str());
}

XWindows::~XWindows()
{
    // Closing comes before the handler goes back, because XCloseDisplay still waits for
    // outstanding requests and may report their errors.
    if (display_) XCloseDisplay(display_);
    if (--looks == 0) XSetErrorHandler(toolkitHandler);
}

bool XWindows::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // done is asked at least once, even with a limit of zero. The limit is looked at only between
    // calls, so a slow done can overrun it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<unsigned char> XWindows::Property(Window window, const char* name, unsigned long type,
                                              long length)
{
    std::vector<unsigned char> bytes;
    if (!display_) return bytes;
    Atom actual;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // length counts units of 32 bits, so the default of 4096 reads up to 16384 bytes of the
    // property and cuts off the rest. A property of another type than the one asked for comes back
    // with no items.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, length, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        // Items of format 32 fill a long each in memory: where a long has 8 bytes, four of them
        // take 32 bytes here, not 16.
        const std::size_t unit = format == 32 ? sizeof(long) : format / 8;
        bytes.assign(data, data + count * unit);
        XFree(data);
    }
    return bytes;
}

bool XWindows::WindowManagerRunning()
{
    return display_ && !Property(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// Goes down the tree because a window manager may put a program's window inside a frame window, so
// that it is no longer a direct child of the root.
void XWindows::Collect(Window window, pid_t pid, std::vector<Window>& found)
{
    const auto owner = Property(window, "_NET_WM_PID", XA_CARDINAL);
    if (owner.size() >= sizeof(long) && *reinterpret_cast<const long*>(owner.data()) == pid) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable)
            found.push_back(window);
        // The search stops at a window of this process, shown or not; its children are not looked
        // at.
        return;
    }
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
    // XQueryTree lists children from the bottom of the stack up, so later finds lie above earlier
    // ones.
    for (unsigned int i = 0; i < count; ++i) Collect(children[i], pid, found);
    if (children) XFree(children);
}

std::vector<XWindows::Window> XWindows::ShownWindowsOf(pid_t pid)
{
    std::vector<Window> found;
    if (display_) Collect(DefaultRootWindow(display_), pid, found);
    return found;
}

std::string XWindows::Title(Window window)
{
    if (!display_) return {};
    const auto bytes = Property(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
    return std::string(bytes.begin(), bytes.end());
}

std::pair<std::string, std::string> XWindows::Class(Window window)
{
    std::pair<std::string, std::string> result;
    XClassHint hint{};
    if (display_ && XGetClassHint(display_, window, &hint)) {
        result = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

// An icon is its width, its height and its pixels: one of 64 x 64 makes 4098 items, more than
// Property reads by default, hence the larger length.
std::vector<unsigned long> XWindows::Cardinals(Window window, const char* name)
{
    // Xlib hands 32-bit items over as longs.
    const auto bytes = Property(window, name, XA_CARDINAL, 1L << 22);
    const auto* items = reinterpret_cast<const unsigned long*>(bytes.data());
    return std::vector<unsigned long>(items, items + bytes.size() / sizeof(unsigned long));
}

bool XWindows::Framed(Window window)
{
    return Property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() >= 4;
}

std::pair<int, int> XWindows::FrameOrigin(Window window)
{
    const auto bytes = Property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // An unframed window gives {0, 0} too, the same as a frame in the screen's corner; Framed
    // tells them apart.
    if (!display_ || bytes.size() < 4 * sizeof(long)) return {0, 0};
    const auto* extents = reinterpret_cast<const long*>(bytes.data());  // left, right, top, bottom
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    // With the client area at (105, 137), a left edge of 5 and a top of 37, the frame starts at
    // (100, 100).
    return {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2])};
}

XWindows::Window XWindows::ActiveWindow()
{
    if (!display_) return 0;
    const auto bytes = Property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 means that the property is missing or names no window.
    return bytes.size() >= sizeof(long) ? *reinterpret_cast<const unsigned long*>(bytes.data()) : 0;
}

void XWindows::AskWindowManager(Window window, const char* message, const std::vector<long>& data)
{
    if (!display_) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, message, False);
    event.xclient.format = 32;
    // A client message holds five longs; what data does not fill stays zero from the initialiser
    // above.
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    // Window managers select substructure redirection on the root window, so this mask is what
    // brings the message to them.
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
}

void XWindows::Maximise(Window window)
{
    // _NET_WM_STATE_ADD, both directions, from a pager (source 2): as the
    // title bar's button does.
    AskWindowManager(window, "_NET_WM_STATE",
                     {1, static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                      static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2});
}

void XWindows::CloseBox(Window window) { AskWindowManager(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2}); }

void XWindows::Minimise(Window window)
{
    // WM_CHANGE_STATE to IconicState, as the title bar's button asks it.
    AskWindowManager(window, "WM_CHANGE_STATE", {IconicState});
}

void XWindows::Click(Window window, int x, int y)
{
    if (!display_) return;
    int rootX = 0, rootY = 0;
    ::Window child;
    // The test extension moves the pointer in root coordinates. The click goes to whatever lies on
    // top at that point, so the window must not be covered there.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
}

void XWindows::Key(const std::string& chord)
{
    if (display_) FakeKeys(display_, chord);
}

void XWindows::Type(const std::string& text)
{
    if (display_) FakeTyping(display_, text);
}
