#include "forms/TEdit.h"

#include "core/CodePage.h"
#include "core/LineBreaks.h"
#include "forms/Signal.h"

#include <cstring>
#include <utility>

namespace forms {

TEdit::TEdit(PixelFixed& parent, const TBounds& bounds, const std::string& text, int tabOrder)
    : TControl(parent, bounds, tabOrder), text_(text)
{
    entry_.set_text(core::AnsiToUtf8(text_));
    entry_.set_activates_default(false);
    entry_.set_width_chars(0);
    changed_ = Connect(entry_.signal_changed(), Dispatched(this, &TEdit::Typed));
    inserting_ = ConnectSignal<&TEdit::Inserting>(entry_.gobj(), "insert-text", this);
    event_ = ConnectSignal<&TEdit::Event>(entry_.gobj(), "event", this);
    catchUp_ =
        ConnectSignal<&TEdit::CatchUp>(entry_.gobj(), "grab-focus", this);  // before it selects the text
    Attach();
}

TEdit::~TEdit() { StopTick(); }

void TEdit::StopTick()
{
    if (tick_) gtk_widget_remove_tick_callback(GTK_WIDGET(entry_.gobj()), std::exchange(tick_, 0));
}

void TEdit::Inserting(const gchar* text, gint length, gint* position)
{
    const std::string_view inserted(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    if (inserted.find_first_of("\r\n") == std::string_view::npos) return;
    // The one line goes in instead, past this handler; the original insert stops.
    const std::string oneLine = core::WithoutLineBreaks(inserted);
    GtkEditable* editable = GTK_EDITABLE(entry_.gobj());
    g_signal_stop_emission_by_name(editable, "insert-text");
    inserting_.Block();
    gtk_editable_insert_text(editable, oneLine.data(), static_cast<gint>(oneLine.size()), position);
    inserting_.Unblock();
}

void TEdit::Typed()
{
    StopTick();  // what the user changed is what the box shows
    text_ = core::Utf8ToAnsi(entry_.get_text().raw());
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TEdit::SetText(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    modified_ = false;
    // Laying a new text out costs a good part of a millisecond when it comes
    // cold, as it does on a click; done in the click, it would hold back
    // whatever the click starts (the keypad's page load) for nothing, since
    // the window shows it only at its next frame. A box on screen therefore
    // takes the text at the start of that frame; one off screen at once.
    if (!entry_.get_mapped())
        ShowText();
    else if (!tick_)
        tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(entry_.gobj()), &TEdit::FrameTick, this, nullptr);
    if (OnChange) OnChange(this);
}

void TEdit::ShowText()
{
    StopTick();
    changed_.Block();
    entry_.set_text(core::AnsiToUtf8(text_));
    changed_.Unblock();
}

void TEdit::CatchUp()
{
    if (tick_) ShowText();
}

gboolean TEdit::FrameTick(GtkWidget*, GdkFrameClock*, gpointer self) noexcept
{
    auto* edit = static_cast<TEdit*>(self);
    edit->tick_ = 0;  // ends with this call
    Dispatch([edit] { edit->ShowText(); });
    return G_SOURCE_REMOVE;
}

gboolean TEdit::Event(GdkEvent*)
{
    // Keys, clicks and focus reach the box before anything they do to its
    // text: the user works on the text stored last, never an older one.
    CatchUp();
    return FALSE;
}

void TEdit::Type(const std::string& utf8)
{
    CatchUp();
    entry_.set_text(utf8);
}

std::string TEdit::ShownText()
{
    CatchUp();
    return entry_.get_text();
}

}  // namespace forms
