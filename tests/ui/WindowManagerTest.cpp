// The main window under a window manager (on a display of the test's own;
// ctest runs these tests under openbox, metacity, mutter and xfwm4):
// maximising, restoring and minimising as a person does them, and the window
// coming back where and as large as it was closed.

#include "support/UiTest.h"

#include "app/WebBrowser.h"

#include <gdkmm/window.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace std::chrono_literals;

class WindowManagerTest : public UiTest {
protected:
    static Glib::RefPtr<Gdk::Window> Native() { return Form1->Window().get_window(); }

    // The window manager has framed the window and its client area has the
    // size the form gives it.
    static bool Settled()
    {
        const auto native = Native();
        if (!native || !Form1->Window().get_mapped()) return false;
        Gdk::Rectangle frame;
        native->get_frame_extents(frame);
        return frame.get_height() > native->get_height() && native->get_width() == Form1->ClientWidth() &&
               native->get_height() == Form1->ClientHeight();
    }

    // Maximised as the window manager says, and at the size it gives.
    static bool Maximised()
    {
        return Native() && (Native()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) &&
               Native()->get_width() == 1600;
    }
    static bool Restored()
    {
        return Native() && !(Native()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) &&
               Native()->get_width() < 1600;
    }

    // The form's rectangle is the frame's, as the window system reports it.
    static bool RectangleIsTheFrame()
    {
        Gdk::Rectangle frame;
        Native()->get_frame_extents(frame);
        return Form1->GetLeft() == frame.get_x() && Form1->GetTop() == frame.get_y() &&
               Form1->GetWidth() == frame.get_width() && Form1->GetHeight() == frame.get_height();
    }

    // The layout rule's result, as the toolkit has placed the controls: the
    // pane and the address box reach the right edge, the status bar lies
    // along the bottom at full width.
    static bool LaidOut()
    {
        const int cw = Form1->ClientWidth(), ch = Form1->ClientHeight();
        const Gtk::Allocation pane = Form1->CppWebBrowser1->Widget().get_allocation();
        const Gtk::Allocation address = Form1->Edit1.Widget().get_allocation();
        const Gtk::Allocation bar = Form1->StatusBar1.Widget().get_allocation();
        return pane.get_x() == 88 && pane.get_y() == 96 && pane.get_width() == cw - 88 &&
               pane.get_height() == ch - 128 && address.get_width() == cw - 138 && bar.get_x() == 0 &&
               bar.get_width() == cw && bar.get_y() + bar.get_height() == ch;
    }

    static std::string Layout()
    {
        const Gtk::Allocation pane = Form1->CppWebBrowser1->Widget().get_allocation();
        const Gtk::Allocation bar = Form1->StatusBar1.Widget().get_allocation();
        Gdk::Rectangle frame;
        if (Native()) Native()->get_frame_extents(frame);
        return "form " + Rectangle() + " frame " + std::to_string(frame.get_x()) + "," +
               std::to_string(frame.get_y()) + " " + std::to_string(frame.get_width()) + "x" +
               std::to_string(frame.get_height()) + " client " + std::to_string(Form1->ClientWidth()) + "x" +
               std::to_string(Form1->ClientHeight()) + " native " +
               (Native()
                    ? std::to_string(Native()->get_width()) + "x" + std::to_string(Native()->get_height())
                    : "-") +
               " pane " + std::to_string(pane.get_width()) + "x" + std::to_string(pane.get_height()) +
               " bar y " + std::to_string(bar.get_y()) + " width " + std::to_string(bar.get_width());
    }

    // The window's outer frame on the screen, from the frame the window
    // manager reports on the window (_NET_FRAME_EXTENTS) around the client
    // area the X server has: what a person sees. None before it is framed.
    static std::optional<forms::TBounds> FrameOnScreen()
    {
        const auto native = Native();
        if (!native || !Form1->Window().get_mapped()) return std::nullopt;
        GdkAtom type = nullptr;
        gint format = 0, length = 0;
        guchar* data = nullptr;
        if (!gdk_property_get(native->gobj(), gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                              gdk_atom_intern_static_string("CARDINAL"), 0, 16, FALSE, &type, &format,
                              &length, &data))
            return std::nullopt;
        std::optional<forms::TBounds> bounds;
        if (format == 32 && length == 4 * static_cast<gint>(sizeof(long))) {
            const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
            int x = 0, y = 0;
            native->get_origin(x, y);
            bounds = forms::TBounds{x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
                                    native->get_width() + static_cast<int>(extents[0] + extents[1]),
                                    native->get_height() + static_cast<int>(extents[2] + extents[3])};
        }
        g_free(data);
        return bounds;
    }

    static std::string Text(const std::optional<forms::TBounds>& b)
    {
        return b ? std::to_string(b->Left) + "," + std::to_string(b->Top) + " " + std::to_string(b->Width) +
                       "x" + std::to_string(b->Height)
                 : "-";
    }

    // The window is on show, not maximised, its frame on the screen is
    // `bounds`, and the form says so too.
    static bool ShownAt(const forms::TBounds& bounds)
    {
        return FrameOnScreen() == bounds && !(Native()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) &&
               Rectangle() == Text(bounds);
    }

    static std::string Rectangle()
    {
        return std::to_string(Form1->GetLeft()) + "," + std::to_string(Form1->GetTop()) + " " +
               std::to_string(Form1->GetWidth()) + "x" + std::to_string(Form1->GetHeight());
    }

    static std::string PlacementText()
    {
        return std::to_string(Form1->GetLeft()) + "\r\n" + std::to_string(Form1->GetTop()) + "\r\n" +
               std::to_string(Form1->GetWidth()) + "\r\n" + std::to_string(Form1->GetHeight()) + "\r\n";
    }

    static std::string Seen() { return "form " + Rectangle() + ", on screen " + Text(FrameOnScreen()); }

    void ShowSettled()
    {
        Start();
        Form1->Show();
        ASSERT_TRUE(PumpUntil([] { return Settled() && LaidOut(); }, 20s)) << Layout();
    }
};

TEST_F(WindowManagerTest, MaximisingAndRestoringLayOutTheWindowAtOnce)
{
    WriteBytes("Korvane.ini", "100\r\n120\r\n800\r\n600\r\n");
    ShowSettled();
    // The window manager's placement can reach the window a little later on
    // a busy machine.
    EXPECT_TRUE(PumpUntil([] { return Rectangle() == "100,120 800x600"; }, 20s)) << Rectangle();

    Form1->Window().maximize();
    EXPECT_TRUE(PumpUntil([] { return Maximised() && Settled() && LaidOut() && RectangleIsTheFrame(); }, 20s))
        << Layout();

    // Restored, the window has the size the window manager gives back (openbox
    // gives the client size it first placed the window with). On a busy
    // machine the restored size can come before the move back, in a report
    // of its own.
    Form1->Window().unmaximize();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return Restored() && Settled() && LaidOut() && RectangleIsTheFrame() && Form1->GetLeft() == 100 &&
                   Form1->GetTop() == 120;
        },
        20s))
        << Layout();
    EXPECT_EQ(Form1->GetLeft(), 100);
    EXPECT_EQ(Form1->GetTop(), 120);
}

TEST_F(WindowManagerTest, ClosingMaximisedSavesTheMaximisedRectangleAndTheNextStartIsNormal)
{
    ShowSettled();
    Form1->Window().maximize();
    ASSERT_TRUE(PumpUntil([] { return Maximised() && Settled() && LaidOut() && RectangleIsTheFrame(); }, 20s))
        << Layout();
    const std::string maximised = PlacementText();
    const forms::TBounds saved{Form1->GetLeft(), Form1->GetTop(), Form1->GetWidth(), Form1->GetHeight()};
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), maximised);

    forms::Application->DestroyForms();
    ShowSettled();
    // A normal window whose frame is the maximised rectangle, within the
    // screen, however the window manager treats a window that large.
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(saved) && Settled() && LaidOut(); }, 20s)) << Seen();
    EXPECT_LE(saved.Left + saved.Width, 1600);
    EXPECT_LE(saved.Top + saved.Height, 1200);
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), maximised);
}

TEST_F(WindowManagerTest, ClosingMinimisedSavesTheRestoredRectangle)
{
    WriteBytes("Korvane.ini", "100\r\n120\r\n800\r\n600\r\n");
    ShowSettled();
    Form1->Window().iconify();
    ASSERT_TRUE(PumpUntil([] { return Native()->get_state() & Gdk::WINDOW_STATE_ICONIFIED; }, 20s));
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), "100\r\n120\r\n800\r\n600\r\n");
}

TEST_F(WindowManagerTest, TwentyStartsAndClosesLeaveThePlacementFileByteForByte)
{
    const std::string placement = "200\r\n150\r\n700\r\n500\r\n";
    WriteBytes("Korvane.ini", placement);
    for (int run = 1; run <= 20; ++run) {
        Start();
        Form1->Show();
        ASSERT_TRUE(PumpUntil(
            [] {
                return ShownAt({200, 150, 700, 500}) && Settled() && LaidOut();
            },
            20s))
            << "start " << run << ": " << Seen();
        Form1->Close();
        ASSERT_EQ(ReadBytes("Korvane.ini"), placement) << "start " << run;
        forms::Application->DestroyForms();
    }
}

TEST_F(WindowManagerTest, ARectangleAgainstTheBottomRightEdgeComesBackThere)
{
    // Mapped one frame too large even for a moment, the window would be
    // pushed back inside the screen.
    WriteBytes("Korvane.ini", "900\r\n700\r\n700\r\n500\r\n");
    Start();
    Form1->Show();
    EXPECT_TRUE(PumpUntil(
        [] {
            return ShownAt({900, 700, 700, 500}) && Settled() && LaidOut();
        },
        20s))
        << Seen();
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), "900\r\n700\r\n700\r\n500\r\n");
}

TEST_F(WindowManagerTest, ARectangleAcrossAnEdgeOfTheScreenComesBackThere)
{
    // The viewer left the window partly off the screen; it comes back there
    // and the close writes the same numbers. Across the top its title bar
    // could not be grabbed: it opens at the designed position. Metacity and
    // mutter put every window the program places wholly on the screen when
    // it fits (only a person's drag takes one partly off it): there the
    // window comes back inside the edge, and that is what the close writes.
    const char* chosen = std::getenv("KORVANE_WINDOW_MANAGER");
    const std::string manager = chosen && *chosen ? chosen : "openbox";
    const bool keptOnScreen = manager == "metacity" || manager == "mutter";
    const struct {
        const char* edge;
        forms::TBounds saved, shown, keptInside;
    } cases[] = {
        {"left", {-50, 10, 800, 600}, {-50, 10, 800, 600}, {0, 10, 800, 600}},
        {"right", {1000, 100, 800, 600}, {1000, 100, 800, 600}, {800, 100, 800, 600}},
        {"bottom", {100, 900, 800, 600}, {100, 900, 800, 600}, {100, 600, 800, 600}},
        {"bottom right", {1000, 900, 800, 600}, {1000, 900, 800, 600}, {800, 600, 800, 600}},
        {"top", {100, -10, 800, 600}, {305, 250, 800, 600}, {305, 250, 800, 600}},
    };
    const auto text = [](const forms::TBounds& b) {
        return std::to_string(b.Left) + "\r\n" + std::to_string(b.Top) + "\r\n" + std::to_string(b.Width) +
               "\r\n" + std::to_string(b.Height) + "\r\n";
    };
    for (const auto& [edge, saved, across, inside] : cases) {
        const forms::TBounds& shown = keptOnScreen ? inside : across;
        WriteBytes("Korvane.ini", text(saved));
        Start();
        Form1->Show();
        EXPECT_TRUE(PumpUntil([&] { return ShownAt(shown) && Settled() && LaidOut(); }, 20s))
            << edge << ": " << Seen();
        Form1->Close();
        EXPECT_EQ(ReadBytes("Korvane.ini"), text(shown)) << edge;
        forms::Application->DestroyForms();
    }
}

TEST_F(WindowManagerTest, ARectangleNearlyAsLargeAsTheScreenComesBackNormalAtItsSize)
{
    // Some window managers maximise a new window that covers most of the
    // screen.
    WriteBytes("Korvane.ini", "50\r\n40\r\n1500\r\n1100\r\n");
    Start();
    Form1->Show();
    EXPECT_TRUE(PumpUntil(
        [] {
            return ShownAt({50, 40, 1500, 1100}) && Settled() && LaidOut();
        },
        20s))
        << Seen();
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), "50\r\n40\r\n1500\r\n1100\r\n");
}

TEST_F(WindowManagerTest, ARectangleOverlappingTheScreenByACornerOpensAtTheDesignedPosition)
{
    // 10 x 10 pixels of the window lie on the screen: its title bar cannot
    // be grabbed there.
    WriteBytes("Korvane.ini", "1590\r\n1190\r\n700\r\n500\r\n");
    Start();
    Form1->Show();
    EXPECT_TRUE(PumpUntil(
        [] {
            return ShownAt({305, 250, 700, 500}) && Settled() && LaidOut();
        },
        20s))
        << Seen();
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), "305\r\n250\r\n700\r\n500\r\n");
}

}  // namespace
