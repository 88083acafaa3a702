#pragma once

#include "core/ScreenRect.h"
#include "forms/TControl.h"
#include "forms/TForm.h"

#include <vector>

// While the page shows one of its elements full screen, the pane covers the
// whole window: the form's other controls, its status bar too, are hidden,
// and come back as they were. The window's rectangle from before is kept
// meanwhile, since that, not the screen, is where the window belongs.
class FullScreenLayout {
public:
    FullScreenLayout(forms::TForm& form, forms::TControl& pane) : form_(form), pane_(pane) {}

    // Before the window goes full screen.
    void Enter();
    // Shows the hidden controls again; the form is then laid out anew.
    void Leave();
    bool Active() const { return active_; }
    // The window's rectangle to save: while full screen, the one from before.
    core::ScreenRect Placement() const;

private:
    forms::TForm& form_;
    forms::TControl& pane_;
    bool active_ = false;
    core::ScreenRect before_;
    std::vector<Gtk::Widget*> hidden_;
};
