// The pane the main window holds until the web engine is loaded: the engine
// comes once the window has been drawn on screen, takes over what the window
// asked of the pane meanwhile, and a load that fails is said once while the
// window goes on.

#include "support/TempDir.h"
#include "support/UiTest.h"

#include "app/WebBrowser.h"
#include "browser/EngineModule.h"
#include "browser/LateEnginePane.h"
#include "core/GLibPtr.h"
#include "core/Placement.h"
#include "forms/Exceptions.h"
#include "forms/Messages.h"
#include "forms/Signal.h"
#include "forms/TListBox.h"

#include <atk/atk.h>
#include <glibmm/main.h>

#include <cerrno>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

// How many objects below `root` in the accessibility tree have this name.
int NamedInTree(AtkObject* root, const std::string& name)
{
    int count = 0;
    for (int i = 0; i < atk_object_get_n_accessible_children(root); ++i) {
        AtkObject* child = atk_object_ref_accessible_child(root, i);
        if (!child) continue;
        const char* named = atk_object_get_name(child);
        count += (named && named == name) + NamedInTree(child, name);
        g_object_unref(child);
    }
    return count;
}

class LateEnginePaneTest : public UiTest {
protected:
    LateEnginePaneTest()
    {
        MakePanesWith(browser::LateEnginePaneFactory([this] {
            ++loads;
            drawnBeforeLoad = drawnOnScreen;
            return browser::BrowserPaneFactory(
                [this](forms::PixelFixed& parent, const forms::TBounds& bounds, int tabOrder) {
                    auto pane = std::make_unique<browser::FakePane>(parent, bounds, tabOrder);
                    made.push_back(pane.get());
                    return pane;
                });
        }));
    }

    // Makes the windows, noting when the main one is first drawn after the
    // window system has mapped it.
    void StartWatchingTheWindow()
    {
        Start();
        Gtk::Window& window = Form1->Window();
        mapped_ = forms::Connect(window.signal_map_event(), [this](GdkEventAny*) {
            mappedOnScreen_ = true;
            return false;
        });
        drawn_ = forms::Connect(
            window.signal_draw(),
            [this](const Cairo::RefPtr<Cairo::Context>&) {
                if (mappedOnScreen_) drawnOnScreen = true;
                return false;
            },
            true);
    }

    browser::LateEnginePane& Late() { return static_cast<browser::LateEnginePane&>(MainPane()); }

    int loads = 0;
    bool drawnOnScreen = false;
    bool drawnBeforeLoad = false;
    std::vector<browser::FakePane*> made;

private:
    bool mappedOnScreen_ = false;
    forms::Connection mapped_;
    forms::Connection drawn_;
};

TEST_F(LateEnginePaneTest, TheEnginesPaneComesOnceTheWindowIsDrawnAndTakesOverWhatWasAsked)
{
    WriteChannels();
    StartWatchingTheWindow();
    // The last address asked for before the engine is there is the one it loads.
    Late().Navigate(u"http://held.example/");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(loads, 0) << "loaded before the window was shown";

    Form1->Show();
    ASSERT_TRUE(PumpUntil([&] { return loads > 0; }, 10s, "the engine's load"));
    EXPECT_TRUE(drawnBeforeLoad) << "loaded before the window was drawn on screen";
    ASSERT_EQ(made.size(), 1u);
    browser::FakePane& engine = *made.front();
    EXPECT_EQ(engine.Bounds(), Late().Bounds());
    EXPECT_EQ(&MainPane().Widget(), &engine.Widget());
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(engine.Widget().gobj())), "ページ");
    // The stand-in is gone from the window: a screen reader meets one pane.
    EXPECT_EQ(NamedInTree(gtk_widget_get_accessible(GTK_WIDGET(Form1->Window().gobj())), "ページ"), 1);
    EXPECT_EQ(engine.calls, std::vector<std::string>{"Navigate:http://held.example/"});

    // From then on every call passes through, and the engine pane's events
    // are the window's pane's.
    Press("2");
    ASSERT_FALSE(engine.navigated.empty());
    EXPECT_EQ(engine.navigated.back(), u"http://ch2.example/");
    MainPane().SetBounds(88, 96, 500, 400);
    EXPECT_EQ(engine.calls.back(), "SetBounds:88,96,500,400");
    engine.location = u"http://shown.example/";
    engine.FireDownloadComplete();
    EXPECT_EQ(AddressBox().Text(), "http://shown.example/");
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(loads, 1);
}

TEST_F(LateEnginePaneTest, AHistoryStepBeforeTheWindowIsShownBringsTheEngineThen)
{
    StartWatchingTheWindow();
    Press("戻る");
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(made.size(), 1u);
    // The start page asked for first, then the step, as the engine's pane
    // takes them when its own engine is not there yet.
    EXPECT_EQ(made.front()->calls, (std::vector<std::string>{"Navigate:" + StartAddress(), "GoBack"}));

    Form1->Show();
    ASSERT_TRUE(PumpUntil([&] { return drawnOnScreen; }, 10s, "the window drawn on screen"));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(LateEnginePaneTest, AnEngineThatCannotBeLoadedIsSaidOnceAndTheWindowGoesOn)
{
    MakePanesWith(browser::LateEnginePaneFactory([this]() -> browser::BrowserPaneFactory {
        ++loads;
        throw forms::Exception("no engine here");
    }));
    WriteChannels();
    StartWatchingTheWindow();
    Form1->Show();
    ASSERT_TRUE(PumpUntil([&] { return !presenter.boxes.empty(); }, 10s, "the error box"));
    EXPECT_EQ(presenter.boxes.front().kind, "error");
    EXPECT_EQ(presenter.boxes.front().text, "no engine here.");

    // The controls work on; nothing asks for the engine again.
    for (const char* key : {"2", "戻る", "進む", "更新", "Go"}) Press(key);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(ChannelDisplay().Text(), "02");
    EXPECT_EQ(AddressBox().Text(), ChannelAddress(2));
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(loads, 1);
    EXPECT_THROW(MainPane().LocationURL(), forms::EOleError);  // no page to read

    // The close saves as always.
    std::filesystem::remove(core::kPlacementFileName);
    Form1->Close();
    EXPECT_TRUE(std::filesystem::exists(core::kPlacementFileName));
}

// Without the engine's pane there is no page: the register command reads
// no address, stores nothing and leaves the display where it was, whether
// the engine failed to load (true) or has not come yet (false).
class RegisterWithoutEngineTest : public LateEnginePaneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegisterWithoutEngineTest, StoresNothingAndSaysSo)
{
    const bool engineFails = GetParam();
    if (engineFails)
        MakePanesWith(browser::LateEnginePaneFactory(
            []() -> browser::BrowserPaneFactory { throw forms::Exception("no engine here"); }));
    WriteChannels();
    StartWatchingTheWindow();
    if (engineFails) {
        Form1->Show();
        ASSERT_TRUE(PumpUntil([&] { return !presenter.boxes.empty(); }, 10s, "the engine's error box"));
        presenter.boxes.clear();
    }
    ASSERT_EQ(Late().EnginePane(), nullptr);
    Press("2");
    const std::vector<std::string> table = ChannelList().Items.Strings();

    // Channel 5 accepted in the dialog; then a dialog cancelled, which must
    // not store the number the failed command took.
    for (const bool accept : {true, false}) {
        // At the default priority, so that no redraw or idle work of the
        // window's can hold it back while the dialog waits; a dialog still
        // open after 20 s fails the test and is closed, so the command ends.
        Glib::signal_timeout().connect_once(
            [accept] {
                if (accept) {
                    Regist->Edit1.SetText("5");
                    Regist->Button2.Click();
                } else {
                    Regist->Button1.Click();
                }
            },
            0);
        sigc::connection deadline = Glib::signal_timeout().connect(
            [] {
                ADD_FAILURE() << "the register dialog was still open after 20 s";
                Regist->Close();
                return false;
            },
            20000);
        Form1->Button4.Click();
        deadline.disconnect();
        ASSERT_FALSE(Regist->Visible());
    }
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes.front().kind, "error");
    EXPECT_EQ(presenter.boxes.front().text, forms::messages::NoPageLocation() + ".");
    EXPECT_EQ(RegistOK, 0);
    EXPECT_EQ(ChannelList().Items.Strings(), table);
    EXPECT_EQ(ChannelDisplay().Text(), "02");
    EXPECT_EQ(AddressBox().Text(), ChannelAddress(2));

    std::filesystem::remove("urls.txt");
    Form1->Close();
    EXPECT_NE(ReadBytes("urls.txt").find("\r\n" + ChannelAddress(4) + "\r\n" + ChannelAddress(5) + "\r\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EngineFailedOrNotYet, RegisterWithoutEngineTest, ::testing::Bool());

TEST(EngineModuleTest, ItIsLookedForOnlyFromTheProgramsOwnFile)
{
    const std::vector<std::string> places = browser::EngineModulePlaces("/opt/tv/bin/korvane");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places.front().rfind("/opt/tv/bin/", 0), 0u) << places.front();
    EXPECT_TRUE(places.front().ends_with("/korvane/korvane-engine.so")) << places.front();
    EXPECT_EQ(places.back(), "/opt/tv/bin/korvane-engine.so");
    // A name relative to the working folder would let that folder pick it.
    EXPECT_TRUE(browser::EngineModulePlaces("korvane").empty());
    EXPECT_TRUE(browser::EngineModulePlaces("").empty());
}

// What the web processes load is found where the module is looked for: in
// an install's library folder before the program's own folder; nowhere
// else, and then nowhere.
TEST(EngineModuleTest, TheWebProcessFolderIsLookedForWhereTheModuleIs)
{
    TempDir root;
    const std::filesystem::path program = root.path() / "bin" / "korvane";
    const std::filesystem::path installed =
        std::filesystem::path(browser::EngineModulePlaces(program.string()).front()).parent_path() /
        "web-process";
    const std::filesystem::path beside = root.path() / "bin" / "web-process";
    EXPECT_EQ(browser::WebProcessFolder(program.string()), "");
    std::filesystem::create_directories(beside);
    EXPECT_EQ(browser::WebProcessFolder(program.string()), beside.string());
    std::filesystem::create_directories(installed);
    EXPECT_EQ(std::filesystem::path(browser::WebProcessFolder(program.string())), installed);
    EXPECT_EQ(browser::WebProcessFolder("korvane"), "");
}

TEST(EngineModuleTest, WhereThereIsNoneTheLoadSaysWhereItLooked)
{
    // This test program has no module beside it, nor where an install puts one.
    const core::GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
    ASSERT_TRUE(self);
    const std::string looked = browser::EngineModulePlaces(self.get()).front();
    try {
        browser::LoadEnginePanes({});
        FAIL() << "loaded an engine from " << looked;
    } catch (const forms::Exception& error) {
        EXPECT_NE(error.Message().find(looked), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find(g_strerror(ENOENT)), std::string::npos) << error.Message();
    }
}

}  // namespace
