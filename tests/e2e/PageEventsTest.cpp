// The one listener to a web view's signals: each watcher is told in the
// order given, and a decision goes no further than the watcher that takes
// it, as with the engine's own signals.

#include "support/LocalServer.h"
#include "support/Pump.h"
#include "support/RecordingPresenter.h"

#include "browser/PageEvents.h"
#include "forms/MessageBox.h"

#include <gtkmm/window.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// Notes each navigation it is asked about and each load that finishes; what
// it does with a decision is the test's.
struct Recorder : browser::PageWatcher {
    enum class Decides { Nothing, Takes, Fails };

    Recorder(std::string watcherName, Log& record, Decides decides = Decides::Nothing)
        : name(std::move(watcherName)), log(record), decision(decides)
    {
    }

    bool DecidePolicy(WebKitPolicyDecision* decided, WebKitPolicyDecisionType type) override
    {
        // A load can raise more than one kind of policy decision. Passing over the others without
        // a log entry leaves one "asked" per watcher for each navigation.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
        // Written before the switch, so a watcher that throws still leaves its entry.
        log.push_back(name + " asked");
        switch (decision) {
        case Decides::Takes:
            // The decision is answered here, and the true returned next tells the caller that it
            // has been taken.
            webkit_policy_decision_use(decided);
            return true;
        case Decides::Fails:
            throw std::runtime_error(name + " failed");
        case Decides::Nothing:
            break;
        }
        return false;
    }

    void LoadChanged(WebKitLoadEvent event) override
    {
        if (event == WEBKIT_LOAD_FINISHED) log.push_back(name + " finished");
    }

    std::string name;
    // Shared by reference among a test's recorders, so that one log shows the order between them.
    Log& log;
    Decides decision;
};

class PageEventsTest : public ::testing::Test {
protected:
    LocalServer server;
    RecordingPresenter presenter;
    // Runs after `presenter` is built, as members are initialised in order. The destructor puts
    // the old presenter back while this one still exists.
    forms::MessagePresenter* previous = forms::SetMessagePresenter(&presenter);
    Gtk::Window window;
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    Log log;
    int finished = 0;  // loads the view finished, counted by the test itself

    PageEventsTest()
    {
        server.Page("/page", "<p>page</p>");
        gtk_container_add(GTK_CONTAINER(window.gobj()), GTK_WIDGET(view));
        // The fixture counts loads by its own handler, so LoadPage can see a load end even when no
        // PageEvents is listening.
        g_signal_connect(view, "load-changed", G_CALLBACK(&CountFinished), &finished);
        window.show_all();
    }
    ~PageEventsTest() override { forms::SetMessagePresenter(previous); }

    static void CountFinished(WebKitWebView*, WebKitLoadEvent event, gpointer count)
    {
        if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(count);
    }

    ::testing::AssertionResult LoadPage()
    {
        // Compared with the earlier count, not with zero, so a second load in one test would wait
        // for its own end: from 1 to 2.
        const int before = finished;
        webkit_web_view_load_uri(view, server.Url("/page").c_str());
        return PumpUntil([&] { return finished > before; }, 20s, "the page's load to finish");
    }
};

TEST_F(PageEventsTest, EachWatcherIsToldInTheOrderGiven)
{
    Recorder first("first", log), second("second", log), third("third", log);
    // Declared after the recorders, so it is destroyed before the watchers it was given pointers
    // to.
    browser::PageEvents events(view, {&first, &second, &third});
    ASSERT_TRUE(LoadPage());
    EXPECT_EQ(log, (Log{"first asked", "second asked", "third asked", "first finished", "second finished",
                        "third finished"}));
}

TEST_F(PageEventsTest, ADecisionGoesNoFurtherThanTheWatcherThatTakesIt)
{
    Recorder first("first", log), taker("taker", log, Recorder::Decides::Takes), after("after", log);
    browser::PageEvents events(view, {&first, &taker, &after});
    ASSERT_TRUE(LoadPage());  // the taker's decision stands: the page loads
    // "after" was never asked, yet it hears of the finished load: taking a decision stops only
    // that decision, not the load events.
    EXPECT_EQ(log, (Log{"first asked", "taker asked", "first finished", "taker finished", "after finished"}));
}

TEST_F(PageEventsTest, AWatcherThatFailsShowsTheErrorAndTheNextIsAskedAsIfItHadNotDecided)
{
    Recorder failing("failing", log, Recorder::Decides::Fails), next("next", log);
    browser::PageEvents events(view, {&failing, &next});
    ASSERT_TRUE(LoadPage());
    // The exception counts as no decision, so "next" is asked, and the failing watcher still gets
    // its load event.
    EXPECT_EQ(log, (Log{"failing asked", "next asked", "failing finished", "next finished"}));
    ASSERT_EQ(presenter.boxes.size(), 1U);
    EXPECT_EQ(presenter.boxes[0].kind, "error");
    EXPECT_NE(presenter.boxes[0].text.find("failing failed"), std::string::npos);
}

TEST_F(PageEventsTest, OnceGoneItTellsNobody)
{
    Recorder watcher("watcher", log);
    // The optional lets the test end the listener while the view and the watcher live on. The
    // vector is spelled out because a bare braced list cannot be deduced through the in-place
    // constructor.
    std::optional<browser::PageEvents> events(std::in_place, view,
                                              std::vector<browser::PageWatcher*>{&watcher});
    events.reset();
    // With no watcher left to decide, the engine's default handling lets the page load.
    ASSERT_TRUE(LoadPage());
    EXPECT_TRUE(log.empty());
}

}  // namespace
