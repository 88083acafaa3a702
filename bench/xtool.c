/* What the bench does on the X display, timed with CLOCK_MONOTONIC so that
 * its times compare with the server's.
 *
 *   xtool launch TITLE COMMAND [ARG...]
 *       starts COMMAND and prints "<pid> <microseconds from exec to the
 *       window named TITLE being mapped> <the exec's monotonic clock time
 *       in microseconds>"
 *   xtool launch-click TITLE X Y COMMAND [ARG...]
 *       the same, and presses at (X, Y) in that window the moment it is
 *       mapped, as a person pressing a key as the set comes on; lets go
 *       60 ms later and prints the release's time after the three numbers
 *   xtool click TITLE X Y
 *       clicks the first button at (X, Y) in the window named TITLE as a
 *       person does: the pointer comes to rest there, the button goes down,
 *       and is let go a moment later; prints the time in microseconds of
 *       the release, where a click takes effect
 *   xtool open-list TITLE X Y LEFT TOP WIDTH HEIGHT
 *       clicks as above at (X, Y) and watches the rectangle LEFT, TOP,
 *       WIDTH, HEIGHT of the window (where a drop-down list opened there
 *       shows); prints the microseconds from the press to the first change
 *       of its pixels, or fails after 30 s without one
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

static int named(Display* display, Window window, const char* title)
{
    char* name = NULL;
    int match = XFetchName(display, window, &name) && name && strcmp(name, title) == 0;
    if (name) XFree(name);
    return match;
}

static Window find(Display* display, Window window, const char* title)
{
    if (named(display, window, title)) return window;
    Window root, parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = find(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

static int ignore_errors(Display* display, XErrorEvent* error)
{
    (void)display, (void)error;
    return 0;  // a window that went away before we looked at it
}

static void press_and_release(Display* display, Window window, int x, int y, long long* released)
{
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    usleep(60000);
    *released = now_us();
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
}

/* Clicks at (x, y) once the window is mapped, unless x is negative. */
static int launch(Display* display, const char* title, int x, int y, char** command)
{
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const long long start = now_us();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's output is not the bench's: keep it off our pipe.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    const int connection = ConnectionNumber(display);
    while (now_us() - start < 60 * 1000000LL) {
        if (!XPending(display)) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(connection, &ready);
            struct timeval wait = {0, 100000};
            select(connection + 1, &ready, NULL, NULL, &wait);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        Window mapped = 0;
        if (event.type == CreateNotify) {
            const Window window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            // It may have been mapped before we listened to it.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped)
                mapped = window;
        } else if (event.type == MapNotify) {
            mapped = event.xmap.window;
        }
        if (mapped && named(display, mapped, title)) {
            const long long shown = now_us() - start;
            if (x < 0) {
                printf("%d %lld %lld\n", (int)pid, shown, start);
                return 0;
            }
            long long released = 0;
            press_and_release(display, mapped, x, y, &released);
            printf("%d %lld %lld %lld\n", (int)pid, shown, start, released);
            return 0;
        }
    }
    fprintf(stderr, "xtool: no window named %s was mapped\n", title);
    kill(pid, SIGKILL);
    return 1;
}

static int click(Display* display, const char* title, int x, int y)
{
    Window window = 0;
    for (int tries = 0; tries < 100 && !window; ++tries) {
        window = find(display, DefaultRootWindow(display), title);
        if (!window) usleep(50000);
    }
    if (!window) {
        fprintf(stderr, "xtool: no window named %s\n", title);
        return 1;
    }
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    // A person's pointer rests on the key before pressing it, and a click
    // holds the button for some tens of milliseconds: what the program does
    // on hover and on press (highlight, focus) is done before the release.
    XTestFakeMotionEvent(display, -1, rx, ry, 0);
    XSync(display, False);
    usleep(150000);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    usleep(60000);
    printf("%lld\n", now_us());
    fflush(stdout);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    return 0;
}

static XImage* grab(Display* display, Window window, int left, int top, int width, int height)
{
    return XGetImage(display, window, left, top, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
}

static int same(const XImage* a, const XImage* b)
{
    return a->bytes_per_line == b->bytes_per_line && a->height == b->height &&
           memcmp(a->data, b->data, (size_t)a->bytes_per_line * (size_t)a->height) == 0;
}

static int open_list(Display* display, const char* title, int x, int y, int left, int top, int width,
                     int height)
{
    Window window = find(display, DefaultRootWindow(display), title);
    if (!window) {
        fprintf(stderr, "xtool: no window named %s\n", title);
        return 1;
    }
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, 0);
    XSync(display, False);
    usleep(150000);
    XImage* before = grab(display, window, left, top, width, height);
    if (!before) {
        fprintf(stderr, "xtool: the rectangle is not in the window\n");
        return 1;
    }
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    const long long pressed = now_us();
    int released = 0;
    int result = 1;
    while (now_us() - pressed < 30 * 1000000LL) {
        if (!released && now_us() - pressed >= 60000) {
            XTestFakeButtonEvent(display, 1, False, 0);
            XSync(display, False);
            released = 1;
        }
        XImage* now = grab(display, window, left, top, width, height);
        const int changed = now && !same(before, now);
        if (now) XDestroyImage(now);
        if (changed) {
            printf("%lld\n", now_us() - pressed);
            result = 0;
            break;
        }
        usleep(1000);
    }
    if (!released) {
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }
    XDestroyImage(before);
    if (result) fprintf(stderr, "xtool: nothing changed in 30 s\n");
    return result;
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xtool: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    if (argc >= 4 && strcmp(argv[1], "launch") == 0) return launch(display, argv[2], -1, -1, argv + 3);
    if (argc >= 6 && strcmp(argv[1], "launch-click") == 0)
        return launch(display, argv[2], atoi(argv[3]), atoi(argv[4]), argv + 5);
    if (argc == 5 && strcmp(argv[1], "click") == 0)
        return click(display, argv[2], atoi(argv[3]), atoi(argv[4]));
    if (argc == 9 && strcmp(argv[1], "open-list") == 0)
        return open_list(display, argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]),
                         atoi(argv[7]), atoi(argv[8]));
    fprintf(stderr,
            "usage: xtool launch TITLE COMMAND [ARG...] | xtool launch-click TITLE X Y COMMAND [ARG...] | "
            "xtool click TITLE X Y | "
            "xtool open-list TITLE X Y LEFT TOP WIDTH HEIGHT\n");
    return 2;
}
