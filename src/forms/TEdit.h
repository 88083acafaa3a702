#pragma once

#include "forms/Connection.h"
#include "forms/TControl.h"

#include <gtkmm/entry.h>

#include <string>

namespace forms {

// A single-line edit. Its text is bytes in the system's code page, kept
// exactly as written; the window shows it as UTF-8 with invalid sequences
// replaced. What the user pastes or drops into it keeps its characters but
// loses its line breaks, as in a browser's address box.
class TEdit : public TControl {
public:
    TEdit(PixelFixed& parent, const TBounds& bounds, const std::string& text, int tabOrder);
    ~TEdit() override;
    Gtk::Widget& Widget() override { return entry_; }

    const std::string& Text() const { return text_; }
    // Writing an equal text does nothing. A different text is stored and
    // OnChange runs at once, inside this call; its errors reach the caller.
    // A box on screen shows the new text from the next frame on.
    void SetText(const std::string& text);
    void SetReadOnly(bool readOnly) { entry_.set_editable(!readOnly); }

    // Raised by SetText and by the user's typing.
    TNotifyEvent OnChange;

    // Whether the user has changed the text since the program last wrote a
    // different one into the box.
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // What the user's typing does (for tests): replaces the shown text.
    void Type(const std::string& utf8);
    // What the box shows once it has caught up with the stored text.
    std::string ShownText();

private:
    // Puts the stored text into the box now.
    void ShowText();
    // The box is about to be used, by the user or by a frame: it must
    // show the stored text first.
    void CatchUp();
    gboolean Event(GdkEvent* event);
    static gboolean FrameTick(GtkWidget* widget, GdkFrameClock* clock, gpointer self) noexcept;
    void StopTick();
    // The user changed the text in the box.
    void Typed();
    // Text about to go into the box; with line breaks, it goes in without them.
    void Inserting(const gchar* text, gint length, gint* position);
    Gtk::Entry entry_;
    std::string text_;
    bool modified_ = false;
    // While the box still shows an older text: the frame callback that
    // brings it up to date.
    guint tick_ = 0;
    // Last, so that they end first.
    Connection changed_;
    Connection inserting_;
    Connection event_;
    Connection catchUp_;
};

}  // namespace forms
