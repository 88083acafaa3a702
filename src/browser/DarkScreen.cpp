#include "browser/DarkScreen.h"

#include <gtkmm/cssprovider.h>

namespace browser {

DarkScreen::DarkScreen(Gtk::Overlay& overlay)
{
    cover_.set_can_focus(false);
    const auto css = Gtk::CssProvider::create();
    css->load_from_data("* { background-color: #000000; }");
    cover_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // No expand flags: they would spread to the window's own layout.
    cover_.set_no_show_all(true);
    overlay.add_overlay(cover_);
    overlay.set_overlay_pass_through(cover_, true);
}

void DarkScreen::Show() { cover_.show(); }

void DarkScreen::Hide() { cover_.hide(); }

}  // namespace browser
