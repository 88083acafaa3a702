// Saves a picture of a top-level window, found by its title, as PNG:
//   korvane-screenshot TITLE FILE.png
// Waits up to 30 seconds for the window to appear, then a moment for its
// content to settle.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gives an empty string when the window has no _NET_WM_NAME or holds it in another type than
// UTF8_STRING. The limit of 1024 counts 32-bit units, so at most 4096 bytes of a title are read.
std::string WindowTitle(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// A mapped window with this title, searched depth-first below `parent`.
Window FindWindow(Display* display, Window parent, const std::string& title)
{
    Window root, ignored, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window that does not match is still searched below, whether mapped or not: a window
        // manager usually puts a program's window inside a frame, so it is not a direct child of
        // the root.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            WindowTitle(display, children[i]) == title)
            found = children[i];
        else
            found = FindWindow(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so GDK is not started for a wrong command line.
    if (argc != 3 || !gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "usage: korvane-screenshot TITLE FILE.png (with a display)\n");
        return 2;
    }
    GdkDisplay* display = gdk_display_get_default();
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Window target = 0;
    // 300 tries with 100 ms between them make the 30 seconds; a window already there is found
    // without a wait.
    for (int i = 0; i < 300 && !target; ++i) {
        target = FindWindow(xdisplay, DefaultRootWindow(xdisplay), argv[1]);
        if (!target) g_usleep(100000);
    }
    if (!target) {
        std::fprintf(stderr, "korvane-screenshot: no window \"%s\" appeared\n", argv[1]);
        return 1;
    }
    g_usleep(1500000);
    // Read after the pause, so a move or resize during it is taken into account.
    XWindowAttributes attributes;
    XGetWindowAttributes(xdisplay, target, &attributes);
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, perhaps a frame; translating the
    // window's own 0,0 gives the place on the screen.
    XTranslateCoordinates(xdisplay, target, DefaultRootWindow(xdisplay), 0, 0, &x, &y, &child);
    GdkWindow* root = gdk_get_default_root_window();
    // Copied from the root, the picture holds what the screen shows in that rectangle, including
    // any window lying over the target.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, x, y, attributes.width, attributes.height);
    GError* error = nullptr;
    // Without a picture nothing is saved and `error` stays null, which selects the fixed text.
    if (!shot || !gdk_pixbuf_save(shot, argv[2], "png", &error, nullptr)) {
        std::fprintf(stderr, "korvane-screenshot: %s\n", error ? error->message : "no image");
        return 1;
    }
    g_object_unref(shot);
    return 0;
}
