#include "forms/TEdit.h"

#include "core/CodePage.h"
#include "forms/Signal.h"

namespace forms {

TEdit::TEdit(PixelFixed& parent, const TBounds& bounds, const std::string& text, int tabOrder)
    : TControl(parent, bounds, tabOrder), text_(text)
{
    entry_.set_text(core::AnsiToUtf8(text_));
    entry_.set_activates_default(false);
    entry_.set_width_chars(0);
    changed_ = entry_.signal_changed().connect(Dispatched(this, &TEdit::Typed));
    Attach();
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
