// A page's element shown full screen: the pane takes the whole window, the
// controls step aside and come back at their designed pixels, and a close
// meanwhile saves the window's rectangle from before.

#include "support/UiTest.h"

#include "app/WebBrowser.h"
#include "core/Placement.h"
#include "forms/Dispatch.h"

namespace {

using namespace std::chrono_literals;

class FullScreenLayoutTest : public UiTest {
protected:
    void SetUp() override
    {
        Start();
        Form1->Show();
        ASSERT_TRUE(PumpUntil([] { return Form1->Window().get_mapped(); }, 10s));
    }
    void Raise(forms::TNotifyEvent& event)
    {
        forms::Dispatch([&] { event(&Pane()); });
    }
};

TEST_F(FullScreenLayoutTest, ThePaneFillsTheWindowAndTheDesignComesBack)
{
    const forms::TBounds pane = Pane().Bounds();
    const int width = Form1->ClientWidth(), height = Form1->ClientHeight();
    ASSERT_EQ(pane, (forms::TBounds{88, 96, width - 88, height - 128}));

    Raise(Pane().OnEnterFullScreen);
    EXPECT_EQ(Pane().Bounds(), (forms::TBounds{0, 0, width, height}));
    for (Gtk::Widget* control : {&Form1->Button6.Widget(), &Form1->Edit1.Widget(), &Form1->Button5.Widget(),
                                 &Form1->Edit2.Widget(), &Form1->StatusBar1.Widget()})
        EXPECT_FALSE(control->get_visible());
    // The window grows to the screen: the pane follows it.
    Form1->SetWidth(Form1->GetWidth() + 100);
    EXPECT_EQ(Pane().Bounds(), (forms::TBounds{0, 0, width + 100, height}));

    Form1->SetWidth(Form1->GetWidth() - 100);
    Raise(Pane().OnLeaveFullScreen);
    EXPECT_EQ(Pane().Bounds(), pane);
    EXPECT_EQ(Form1->Edit1.Bounds(), (forms::TBounds{96, 56, width - 138, 20}));
    for (Gtk::Widget* control : {&Form1->Button6.Widget(), &Form1->Edit1.Widget(), &Form1->Button5.Widget(),
                                 &Form1->Edit2.Widget(), &Form1->StatusBar1.Widget()})
        EXPECT_TRUE(control->get_visible());
}

TEST_F(FullScreenLayoutTest, ACloseWhileFullScreenSavesTheRectangleFromBefore)
{
    const std::string before = std::to_string(Form1->GetLeft()) + "\r\n" + std::to_string(Form1->GetTop()) +
                               "\r\n" + std::to_string(Form1->GetWidth()) + "\r\n" +
                               std::to_string(Form1->GetHeight()) + "\r\n";
    Raise(Pane().OnEnterFullScreen);
    Form1->SetWidth(1600);  // as the window system makes it
    Form1->SetHeight(1200);
    Form1->Close();
    EXPECT_EQ(ReadBytes(core::kPlacementFileName), before);
}

}  // namespace
