/*
 * Sets the program's look through GTK style providers at two levels. One provider covers the whole
 * screen; the other sits on a single widget's style context and overrides the font size there.
 */
#include "forms/Style.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace forms {

void InstallStyle()
{
    static const char* const css = R"css(
        * {
            font-family: "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "IPAGothic", sans-serif;
            font-size: 12px;
        }
        button { min-height: 0; min-width: 0; padding: 0; }
        button label { padding: 0; }
        entry { min-height: 0; padding: 0 2px; }
        .korvane-statusbar { border-top: 1px solid alpha(black, 0.15); }
        .korvane-statuspanel { border-right: 1px solid alpha(black, 0.25); }
        .korvane-updown { border: 1px solid alpha(currentColor, 0.35); border-radius: 2px; }
    )css";
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(css);
    // Needs GTK initialised with a display open, since the default screen comes from it.
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void SetFontHeight(Gtk::Widget& widget, int pixels)
{
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data("* { font-size: " + std::to_string(pixels) + "px; }");
    // One step above the screen-wide provider, so that this size wins over its 12-pixel rule.
    widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

}  // namespace forms
