/*
 * Lays a line of text over the lower left corner of an overlay. The widgets are built once, and
 * from then on only the box's visibility changes: Show sets the text and starts the countdown, and
 * its end or a click hides the box.
 */
#include "browser/PaneNotice.h"

#include "forms/Signal.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

namespace browser {
namespace {

constexpr unsigned kShownSeconds = 15;

}  // namespace

PaneNotice::PaneNotice(Gtk::Overlay& overlay)
{
    label_.set_line_wrap(true);
    label_.set_max_width_chars(80);
    label_.set_margin_start(8);
    label_.set_margin_end(8);
    label_.set_margin_top(4);
    label_.set_margin_bottom(4);
    box_.add(label_);
    box_.set_halign(Gtk::ALIGN_START);
    box_.set_valign(Gtk::ALIGN_END);
    box_.set_can_focus(false);
    const auto css = Gtk::CssProvider::create();
    css->load_from_data("* { background-color: #ffffe1; color: #000000; border: 1px solid #808080; }");
    box_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    clicked_ = forms::Connect(box_.signal_button_press_event(),
                              forms::Dispatched(this, &PaneNotice::Clicked, false));
    // A show_all on the window would otherwise reveal an empty box. It skips the label too, which
    // is therefore shown by itself.
    box_.set_no_show_all(true);
    label_.show();
    overlay.add_overlay(box_);
}

PaneNotice::~PaneNotice() = default;

void PaneNotice::Show(const std::string& text)
{
    label_.set_text(text);
    box_.show();
    timeout_.After(std::chrono::seconds(kShownSeconds), [this] { box_.hide(); });
}

void PaneNotice::Hide()
{
    timeout_.Cancel();
    box_.hide();
}

// The label keeps its old text after hiding, so visibility decides.
std::string PaneNotice::Text() const { return box_.get_visible() ? std::string(label_.get_text()) : ""; }

bool PaneNotice::Clicked(GdkEventButton*)
{
    Hide();
    return true;
}

}  // namespace browser
