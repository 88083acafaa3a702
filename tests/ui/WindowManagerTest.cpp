// The main window under a window manager (openbox, on a display of the
// test's own): maximising, restoring and minimising, as a person does them.

#include "support/UiTest.h"

#include <gdkmm/window.h>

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
    // gives the client size it first placed the window with).
    Form1->Window().unmaximize();
    EXPECT_TRUE(PumpUntil([&] { return Restored() && Settled() && LaidOut() && RectangleIsTheFrame(); }, 20s))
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
    Form1->Close();
    EXPECT_EQ(ReadBytes("Korvane.ini"), maximised);

    forms::Application->DestroyForms();
    ShowSettled();
    EXPECT_FALSE(Maximised());
    EXPECT_EQ(PlacementText(), maximised) << Layout();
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

}  // namespace
