// Connections that own their end: a handler stops with its connection, a
// connection that outlives its emitter does nothing, and one moved keeps the
// handler in its new place only.

#include "support/Pump.h"

#include "forms/Connection.h"
#include "forms/Signal.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using namespace std::chrono_literals;

// GObject's complaints (a handler id it does not know, an instance that is
// no object) while the test runs.
class GObjectWarnings {
public:
    GObjectWarnings()
        : handler_(g_log_set_handler("GLib-GObject",
                                     static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                     &Count, &count_))
    {
    }
    ~GObjectWarnings() { g_log_remove_handler("GLib-GObject", handler_); }
    int Count() const { return count_; }

private:
    static void Count(const gchar*, GLogLevelFlags, const gchar*, gpointer count)
    {
        ++*static_cast<int*>(count);
    }
    int count_ = 0;
    guint handler_;
};

// Counts the "value-changed" signals of an adjustment it is connected to.
struct Counter {
    int seen = 0;
    void Changed() { ++seen; }
};

class ConnectionTest : public ::testing::Test {
protected:
    GtkAdjustment* adjustment = GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 10, 1, 1, 0)));
    Counter counter;
    GObjectWarnings warnings;

    ~ConnectionTest() override
    {
        if (adjustment) g_object_unref(adjustment);
    }

    forms::Connection ConnectCounter()
    {
        return forms::ConnectSignal<&Counter::Changed>(adjustment, "value-changed", &counter);
    }
    void Emit() { g_signal_emit_by_name(adjustment, "value-changed"); }
};

TEST_F(ConnectionTest, TheHandlerRunsWhileTheConnectionLivesAndNotAfter)
{
    {
        const forms::Connection connection = ConnectCounter();
        EXPECT_TRUE(connection.Connected());
        Emit();
        EXPECT_EQ(counter.seen, 1);
    }
    Emit();
    EXPECT_EQ(counter.seen, 1);
    EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(ConnectionTest, AConnectionThatOutlivesItsEmitterEndsQuietly)
{
    forms::Connection connection = ConnectCounter();
    forms::Connection second = ConnectCounter();
    g_object_unref(std::exchange(adjustment, nullptr));  // the emitter is gone
    EXPECT_FALSE(connection.Connected());
    connection.Disconnect();
    connection.Block();
    connection.Unblock();
    // `second` ends with the test, long after its emitter.
    EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(ConnectionTest, AMovedConnectionEndsWhereItWasMovedTo)
{
    std::optional<forms::Connection> moved;
    {
        forms::Connection first = ConnectCounter();
        moved.emplace(std::move(first));
        EXPECT_FALSE(first.Connected());
    }  // the moved-from one ends without taking the handler with it
    Emit();
    EXPECT_EQ(counter.seen, 1);

    // Assigned over, a connection ends the handler it held.
    Counter other;
    forms::Connection target = forms::ConnectSignal<&Counter::Changed>(adjustment, "value-changed", &other);
    target = std::move(*moved);
    Emit();
    EXPECT_EQ(other.seen, 0);
    EXPECT_EQ(counter.seen, 2);
    moved.reset();
    Emit();
    EXPECT_EQ(counter.seen, 3);  // still held by `target`
    target.Disconnect();
    Emit();
    EXPECT_EQ(counter.seen, 3);
    EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(ConnectionTest, ABlockedHandlerMissesWhatComesMeanwhile)
{
    forms::Connection connection = ConnectCounter();
    connection.Block();
    Emit();
    connection.Unblock();
    Emit();
    EXPECT_EQ(counter.seen, 1);
}

TEST_F(ConnectionTest, AToolkitSignalsConnectionEndsWithItToo)
{
    const Glib::RefPtr<Gtk::Adjustment> wrapped = Glib::wrap(adjustment, true);
    int seen = 0;
    {
        const forms::Connection connection = forms::Connect(wrapped->signal_value_changed(), [&] { ++seen; });
        Emit();
        EXPECT_EQ(seen, 1);
    }
    Emit();
    EXPECT_EQ(seen, 1);

    // One that outlives its signal's owner ends quietly.
    int lateSeen = 0;
    forms::Connection late =
        forms::Connect(Gtk::Adjustment::create(0, 0, 1)->signal_value_changed(), [&] { ++lateSeen; });
    EXPECT_FALSE(late.Connected());
    late.Disconnect();
    EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(ConnectionTest, ATimerEndsWithItsConnection)
{
    bool ran = false;
    std::optional<forms::Connection> timer(forms::Connect(
        Glib::signal_timeout(),
        [&] {
            ran = true;
            return false;
        },
        0));
    timer.reset();
    bool later = false;
    const forms::Connection sentinel = forms::Connect(
        Glib::signal_timeout(),
        [&] {
            later = true;
            return false;
        },
        1);
    ASSERT_TRUE(PumpUntil([&] { return later; }, 20s, "a timer set after the one ended"));
    EXPECT_FALSE(ran);
}

}  // namespace
