// A page's element shown full screen fills the screen, under a window
// manager, as on a desktop; the window comes back exactly as it was.

#include "support/EngineWindowTest.h"
#include "support/MediaFile.h"
#include "support/ScreenInput.h"
#include "support/SessionBus.h"

#include "app/WebBrowser.h"

#include <array>
#include <vector>

namespace {

using namespace std::chrono_literals;

using Rect = std::array<int, 4>;

// The array holds x, y, width and height, in that order, so that whole rectangles can be compared
// with == and single edges read by index.
Rect Allocation(Gtk::Widget& widget)
{
    const Gtk::Allocation a = widget.get_allocation();
    return {a.get_x(), a.get_y(), a.get_width(), a.get_height()};
}

// The window's own place and size in the same order as Allocation(), taken from the form and not
// from a widget.
Rect Placement() { return {Form1->GetLeft(), Form1->GetTop(), Form1->GetWidth(), Form1->GetHeight()}; }

class FullScreenTest : public EngineWindowTest {
protected:
    // Opens `html` with Go in the window, mapped, so that the page can be
    // clicked through the X server.
    void ShowPage(const std::string& html)
    {
        // The qualified name is needed: this method hides the base's ShowPage, and an unqualified
        // call would recurse without end.
        EngineWindowTest::ShowPage(html);
        ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 10s));
    }
    static bool WindowFullScreen()
    {
        // There is no GDK window until the widget is realized; that counts as not full screen.
        auto gdk = Form1->Window().get_window();
        return gdk && (gdk->get_state() & Gdk::WINDOW_STATE_FULLSCREEN);
    }
    Gtk::Widget& PaneWidget() { return Form1->CppWebBrowser1->Widget(); }
    // The pane and a control of each kind, where the design puts them.
    std::vector<Rect> Layout()
    {
        // The pane comes first: the tests read its left and top edges as designed[0][0] and
        // designed[0][1].
        return {Allocation(PaneWidget()), Allocation(Form1->Button6.Widget()),
                Allocation(Form1->Edit1.Widget()), Allocation(Form1->StatusBar1.Widget())};
    }
    // The engine has finished leaving full screen once the page is told;
    // until then it still has steps of its own to take with the view.
    ::testing::AssertionResult PageLeftFullScreen()
    {
        // Evaluate gives its result as text, hence the comparison with "true".
        return PumpUntil([&] { return Evaluate("document.fullscreenElement === null") == "true"; }, 20s,
                         "the page to leave full screen");
    }
    void GoFullScreen()
    {
        // Engines grant requestFullscreen only in answer to a user's gesture, so a real click is
        // sent instead of calling it from a script.
        ScreenClick(GTK_WIDGET(View()), 300, 300);
        ASSERT_TRUE(PumpUntil(
            [&] {
                // The window's state and the pane's size can change at different moments, so both
                // must hold in the same turn. The pane must start at 0,0 and cover the whole 1600
                // by 1200 screen.
                return WindowFullScreen() && Allocation(PaneWidget()) == Rect{0, 0, 1600, 1200};
            },
            20s))
            << "pane at " << Allocation(PaneWidget())[2] << " x " << Allocation(PaneWidget())[3];
    }
};

TEST_F(FullScreenTest, TheElementFillsTheScreenAndEscGivesTheDesignBack)
{
    // A page whose area, clicked, goes full screen.
    ShowPage(
        "<style>body{margin:0}div{width:100vw;height:100vh;background:#246}</style>"
        "<div onclick='this.requestFullscreen()'></div>");
    // Both are recorded before the click, as the values that leaving full screen has to restore.
    const Rect before = Placement();
    const std::vector<Rect> designed = Layout();
    // This proves that the recorded layout is the designed one, with the pane at 88,96; otherwise
    // the later comparison could pass against a wrong starting layout.
    ASSERT_EQ(designed[0][0], 88);
    ASSERT_EQ(designed[0][1], 96);

    GoFullScreen();
    EXPECT_FALSE(Form1->Button6.Widget().get_mapped());  // the keypad
    EXPECT_FALSE(Form1->Edit1.Widget().get_mapped());
    EXPECT_FALSE(Form1->StatusBar1.Widget().get_mapped());
    EXPECT_EQ(Form1->ClientWidth(), 1600);
    EXPECT_EQ(Form1->ClientHeight(), 1200);

    ScreenKey("Escape");
    // State, placement and layout are tested together because they may settle one after another;
    // checking them once, right after the state changes, could catch the window halfway.
    ASSERT_TRUE(
        PumpUntil([&] { return !WindowFullScreen() && Placement() == before && Layout() == designed; }, 20s));
    EXPECT_TRUE(Form1->Button6.Widget().get_mapped());
    EXPECT_TRUE(Form1->StatusBar1.Widget().get_mapped());
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_TRUE(PageLeftFullScreen());
}

// The desktop's screen saver as the session bus offers it, recording what it
// is asked.
class FakeScreenSaver {
public:
    // Leaves ready_ false when the connection or the name request fails, so the test must check
    // Ready() before relying on the recorded calls.
    explicit FakeScreenSaver(const std::string& address)
    {
        // A private connection, so closing it does not touch the process's shared one. The message
        // bus flag makes it introduce itself to the bus daemon, which must happen before a name
        // can be requested.
        bus_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!bus_) return;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.ScreenSaver'>"
            "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='u' direction='out'/></method>"
            "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
            "</interface></node>",
            nullptr);
        static const GDBusInterfaceVTable table{&FakeScreenSaver::Call, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so whoever finds the name also
        // finds the object. `this` is passed as a bare pointer and must outlive the connection's
        // use of it. Calls arrive through the main loop, so they are recorded only while the test
        // pumps it.
        g_dbus_connection_register_object(bus_, "/org/freedesktop/ScreenSaver", node->interfaces[0], &table,
                                          this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* owned = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.ScreenSaver", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        ready_ = owned != nullptr;
        if (owned) g_variant_unref(owned);
    }
    // Closing the connection first stops further calls from reaching an object that is going away.
    ~FakeScreenSaver()
    {
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
    }
    FakeScreenSaver(const FakeScreenSaver&) = delete;
    FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;

    bool Ready() const { return ready_; }
    // "Inhibit:<cookie>" and "UnInhibit:<cookie>", in order.
    std::vector<std::string> calls;

private:
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* saver = static_cast<FakeScreenSaver*>(self);
        if (g_strcmp0(method, "Inhibit") == 0) {
            // The counter is raised before use: from 40, the first cookie is 41 and the next would
            // be 42.
            const guint32 cookie = ++saver->next_;
            saver->calls.push_back("Inhibit:" + std::to_string(cookie));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
        } else {
            // Only UnInhibit can get here, as GDBus itself turns away methods that the interface
            // description does not declare.
            guint32 cookie = 0;
            g_variant_get(parameters, "(u)", &cookie);
            saver->calls.push_back("UnInhibit:" + std::to_string(cookie));
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    GDBusConnection* bus_ = nullptr;
    bool ready_ = false;
    // Starting away from zero keeps a real cookie distinct from the 0 that an unset one would
    // show.
    guint32 next_ = 40;
};

TEST_F(FullScreenTest, TheScreenSaverIsHeldOffWhileAVideoPlaysFullScreen)
{
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no dbus-daemon";
    // The engine asks through the process's shared bus connection, which by
    // default ends the process when its bus goes; this test's bus goes first.
    struct KeepProcessWhenBusGoes {
        // A destructor does this so that it also runs when an ASSERT leaves the test early. Locals
        // go in reverse order: the saver, then this, then the bus, so the setting is made while
        // the bus still runs.
        ~KeepProcessWhenBusGoes()
        {
            // Asking again gives the existing shared connection with a new reference, which is
            // released below.
            if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
                g_dbus_connection_set_exit_on_close(shared, FALSE);
                g_object_unref(shared);
            }
        }
    } keep;
    FakeScreenSaver saver(bus.Address());
    ASSERT_TRUE(saver.Ready());
    // 300 frames at 30 a second make a film of 10 seconds; the page loops it, so playback does not
    // end while the test waits.
    ASSERT_TRUE(
        MakeMedia("videotestsrc num-buffers=300 ! video/x-raw,width=160,height=120,framerate=30/1 ! "
                  "vp8enc deadline=1 ! webmmux ! filesink location=film.webm",
                  "film.webm"));
    server.Resource("/film.webm", "video/webm", ReadBytes("film.webm"));
    // The click lands on the video and bubbles up to the body, which is the element that goes full
    // screen with the video playing inside it.
    ShowPage(
        "<style>body{margin:0}video{width:100vw;height:100vh}</style>"
        "<body onclick='document.body.requestFullscreen()'><video autoplay loop src='/film.webm'></video>");

    GoFullScreen();
    ASSERT_TRUE(PumpUntil([&] { return saver.calls.size() == 1; }, 20s));
    EXPECT_EQ(saver.calls, std::vector<std::string>{"Inhibit:41"});

    ScreenKey("Escape");
    ASSERT_TRUE(PumpUntil([&] { return saver.calls.size() == 2; }, 20s));
    // The same cookie must come back: releasing any other number would leave the first hold in
    // place.
    EXPECT_EQ(saver.calls, (std::vector<std::string>{"Inhibit:41", "UnInhibit:41"}));
    EXPECT_TRUE(PageLeftFullScreen());
}

}  // namespace
