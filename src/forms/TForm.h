#pragma once

#include "forms/Connection.h"
#include "forms/PixelFixed.h"
#include "forms/TObject.h"

#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

namespace forms {

class TApplication;
class TStatusBar;
class WindowAgreement;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

inline constexpr int mrNone = 0;
inline constexpr int mrCancel = 2;

struct TFormDesign {
    std::string Caption;
    TBounds Bounds;         // outer bounds, frame included
    bool AutoSize = false;  // keep the client area at ClientWidth x ClientHeight
    int ClientWidth = 0;
    int ClientHeight = 0;
};

// A top-level window whose Left, Top, Width and Height are the outer frame,
// kept as the form's own state: writes apply to the native window, and a
// Width or Height write that changes the size runs OnResize before it
// returns, also while the window is hidden. All four are logical pixels, at
// any scale. How they are agreed with the window system (the frame, the
// first placing, what a window system cannot place) is WindowAgreement's.
class TForm : public TObject {
public:
    TForm(TApplication* owner, const TFormDesign& design);
    ~TForm() override;

    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    int ClientWidth() const;
    int ClientHeight() const;

    void Show();
    bool Visible() const { return window_.get_visible(); }
    // Runs the close handler, then hides the form; closing the main form ends
    // the application. On a form showing modally it only sets the cancel result.
    // A Close while the close handler runs does nothing.
    void Close();
    bool Modal() const { return modal_; }
    // Shows the form and handles events until its modal result is set; the
    // other windows take no input meanwhile.
    int ShowModal();

    TNotifyEvent OnResize;
    TCloseEvent OnClose;

    Gtk::Window& Window() { return window_; }
    PixelFixed& Client() { return client_; }
    void DockBottom(TStatusBar& bar);

private:
    void SizeChanged();
    bool OnDelete(GdkEventAny* event);

    Gtk::Window window_;
    PixelFixed client_;
    std::unique_ptr<WindowAgreement> agreement_;
    int modalResult_ = mrNone;
    bool modal_ = false;
    bool closing_ = false;
    std::vector<TStatusBar*> bottomDocked_;
    Connection delete_;
};

}  // namespace forms
