/*
 * Draws two arrows and turns presses and the Up and Down keys into steps through a bounded
 * position. Mouse, timer and keys all go through Step, which stores the position, notifies the
 * area and then raises OnClick; SetPosition changes the position without OnClick. A press steps at
 * once and starts a timer, which LetGo stops on release, on a lost grab or focus, or on unmapping.
 */
#include "forms/TUpDown.h"

#include "forms/Dispatch.h"
#include "forms/Signal.h"

#include <glibmm/main.h>

#include <algorithm>

namespace forms {
namespace {

constexpr unsigned kFirstRepeatMs = 400;
// With both delays, a held arrow steps at about 0, 400, 480 and 560 ms.
constexpr unsigned kRepeatMs = 80;

}  // namespace

TUpDown::TUpDown(PixelFixed& parent, const TBounds& bounds, int min, int max, int tabOrder)
    : TControl(parent, bounds, tabOrder), min_(min), max_(max), position_(static_cast<std::int16_t>(min))
{
    // Matches the border rule in InstallStyle, which render_frame draws in OnDraw.
    area_.get_style_context()->add_class("korvane-updown");
    area_.set_can_focus(true);
    area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);
    connections_.push_back(Connect(area_.signal_draw(), Dispatched(this, &TUpDown::OnDraw, true)));
    connections_.push_back(
        Connect(area_.signal_button_press_event(), Dispatched(this, &TUpDown::OnPress, true)));
    connections_.push_back(
        Connect(area_.signal_button_release_event(), Dispatched(this, &TUpDown::OnRelease, true)));
    connections_.push_back(Connect(area_.signal_key_press_event(), Dispatched(this, &TUpDown::OnKey, false)));
    connections_.push_back(
        Connect(area_.signal_grab_broken_event(), Dispatched(this, &TUpDown::OnGrabBroken, false)));
    connections_.push_back(
        Connect(area_.signal_focus_out_event(), Dispatched(this, &TUpDown::OnFocusOut, false)));
    connections_.push_back(Connect(area_.signal_grab_notify(), Dispatched(this, &TUpDown::OnGrabNotify)));
    connections_.push_back(Connect(area_.signal_unmap(), Dispatched(this, &TUpDown::LetGo)));
    Attach();
}

TUpDown::~TUpDown()
{
    // The widget outlives this body for a moment and may still be unmapped.
    connections_.clear();
    StopRepeat();
}

void TUpDown::SetPosition(int position)
{
    // Clamped as int before narrowing to 16 bits: in a range of 0 to 100, 40000 gives 100, while
    // narrowing first would turn it into -25536 and give 0.
    const auto clamped = static_cast<std::int16_t>(std::clamp(position, min_, max_));
    if (clamped == position_) return;
    position_ = clamped;
    area_.NotifyValueChanged();
}

void TUpDown::SetStepNames(const std::string& up, const std::string& down)
{
    stepUpName_ = up;
    stepDownName_ = down;
}

void TUpDown::Step(TUDBtnType button)
{
    const int next = position_ + (button == TUDBtnType::btNext ? 1 : -1);
    // At a limit nothing changes and OnClick stays silent.
    if (next < min_ || next > max_) return;
    position_ = static_cast<std::int16_t>(next);
    area_.NotifyValueChanged();
    // The position is already stored, so the handler reads the new one. Dispatch keeps a handler's
    // error from the caller, so OnPress still goes on to set up the repeat.
    Dispatch([&] {
        if (OnClick) OnClick(this, button);
    });
}

// A jump raises OnClick once, whatever the distance: from 3 to 7 gives one btNext, not four. The
// current position counts as reached, without OnClick; one out of range returns false and changes
// nothing.
bool TUpDown::StepTo(int position)
{
    if (position < min_ || position > max_) return false;
    if (position == position_) return true;
    const TUDBtnType button = position > position_ ? TUDBtnType::btNext : TUDBtnType::btPrev;
    position_ = static_cast<std::int16_t>(position);
    area_.NotifyValueChanged();
    Dispatch([&] {
        if (OnClick) OnClick(this, button);
    });
    return true;
}

bool TUpDown::OnPress(GdkEventButton* event)
{
    // GTK reports a double click as an extra event besides the two ordinary presses; dropping the
    // extra one leaves two steps for two clicks.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return true;
    area_.grab_focus();
    // The upper half counts up: at a height of 17 the border is 8.5, so y = 8 is up and y = 8.5 is
    // down.
    held_ = event->y < area_.get_allocated_height() / 2.0 ? TUDBtnType::btNext : TUDBtnType::btPrev;
    pressed_ = true;
    area_.queue_draw();
    Step(held_);
    StopRepeat();
    repeat_ = Connect(Glib::signal_timeout(), Dispatched(this, &TUpDown::FirstRepeat, false), kFirstRepeatMs);
    return true;
}

bool TUpDown::FirstRepeat()
{
    Repeat();
    // The first delay and the steady interval need separate timers, as a timeout's interval is
    // fixed when it is connected.
    repeat_ = Connect(Glib::signal_timeout(), Dispatched(this, &TUpDown::Repeat, false), kRepeatMs);
    return false;  // the steady repeat takes over
}

bool TUpDown::Repeat()
{
    Step(held_);
    // Keeps the timer running, even at a limit where Step does nothing.
    return true;
}

void TUpDown::StopRepeat() { repeat_.Disconnect(); }

bool TUpDown::OnRelease(GdkEventButton*)
{
    LetGo();
    return true;
}

// One release can arrive here by several ways, such as the button and then the focus. A later call
// finds pressed_ already false and asks for no redraw.
void TUpDown::LetGo()
{
    StopRepeat();
    if (!pressed_) return;
    pressed_ = false;
    area_.queue_draw();
}

bool TUpDown::OnGrabBroken(GdkEventGrabBroken*)
{
    LetGo();
    return false;
}

bool TUpDown::OnFocusOut(GdkEventFocus*)
{
    LetGo();
    return false;
}

void TUpDown::OnGrabNotify(bool wasGrabbed)
{
    if (!wasGrabbed) LetGo();  // another widget's grab (a modal window) shadows the arrows
}

bool TUpDown::OnKey(GdkEventKey* event)
{
    if (event->keyval == GDK_KEY_Up)
        Step(TUDBtnType::btNext);
    else if (event->keyval == GDK_KEY_Down)
        Step(TUDBtnType::btPrev);
    else
        return false;
    // The key counts as handled even at a limit; otherwise GTK would take the arrow key to move
    // the focus to another control.
    return true;
}

bool TUpDown::OnDraw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    const double width = area_.get_allocated_width();
    const double height = area_.get_allocated_height();
    auto style = area_.get_style_context();
    style->render_background(cr, 0, 0, width, height);
    style->render_frame(cr, 0, 0, width, height);
    const double half = height / 2.0;
    // The theme's text colour, as its spin buttons draw their signs: dark
    // on a light theme, light on a dark one.
    const Gdk::RGBA ink = style->get_color(style->get_state());
    const auto paint = [&](double alpha) {
        // Scales the theme's own alpha, so a translucent text colour stays in proportion.
        cr->set_source_rgba(ink.get_red(), ink.get_green(), ink.get_blue(), ink.get_alpha() * alpha);
    };
    if (pressed_) {
        paint(0.12);
        cr->rectangle(0, held_ == TUDBtnType::btNext ? 0 : half, width, half);
        cr->fill();
    }
    paint(0.35);
    cr->rectangle(1, half - 0.5, width - 2, 1);
    cr->fill();

    const double centre = width / 2.0;
    // The smaller of the two limits keeps each arrow inside its half. At 16 x 30, half is 15 and
    // size is min(7, 5) = 5: the up arrow spans x 3 to 13 and y 5 to 10, the down arrow y 20 to
    // 25.
    const double size = std::min(width / 2.0 - 1, half / 3.0);
    paint(1);
    cr->move_to(centre, half / 2 - size / 2);  // up arrow
    cr->line_to(centre + size, half / 2 + size / 2);
    cr->line_to(centre - size, half / 2 + size / 2);
    cr->close_path();
    cr->fill();
    cr->move_to(centre, half + half / 2 + size / 2);  // down arrow
    cr->line_to(centre + size, half + half / 2 - size / 2);
    cr->line_to(centre - size, half + half / 2 - size / 2);
    cr->close_path();
    cr->fill();
    return true;
}

}  // namespace forms
