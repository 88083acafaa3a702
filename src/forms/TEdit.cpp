#include "forms/TEdit.h"

#include "core/CodePage.h"
#include "core/LineBreaks.h"
#include "forms/Signal.h"

#include <cstring>

namespace forms {

TEdit::TEdit(PixelFixed& parent, const TBounds& bounds, const std::string& text, int tabOrder)
    : TControl(parent, bounds, tabOrder), text_(text)
{
    entry_.set_text(core::AnsiToUtf8(text_));
    entry_.set_activates_default(false);
    entry_.set_width_chars(0);
    changed_ = entry_.signal_changed().connect(Dispatched(this, &TEdit::Typed));
    insertHandler_ = ConnectSignal<&TEdit::Inserting>(entry_.gobj(), "insert-text", this);
    Attach();
}

TEdit::~TEdit() { g_signal_handlers_disconnect_by_data(entry_.gobj(), this); }

void TEdit::Inserting(const gchar* text, gint length, gint* position)
{
    const std::string_view inserted(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    if (inserted.find_first_of("\r\n") == std::string_view::npos) return;
    // The one line goes in instead, past this handler; the original insert stops.
    const std::string oneLine = core::WithoutLineBreaks(inserted);
    GtkEditable* editable = GTK_EDITABLE(entry_.gobj());
    g_signal_stop_emission_by_name(editable, "insert-text");
    g_signal_handler_block(editable, insertHandler_);
    gtk_editable_insert_text(editable, oneLine.data(), static_cast<gint>(oneLine.size()), position);
    g_signal_handler_unblock(editable, insertHandler_);
}

void TEdit::Typed()
{
    text_ = core::Utf8ToAnsi(entry_.get_text().raw());
    if (OnChange) OnChange(this);
}

void TEdit::SetText(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    changed_.block();
    entry_.set_text(core::AnsiToUtf8(text_));
    changed_.unblock();
    if (OnChange) OnChange(this);
}

}  // namespace forms
