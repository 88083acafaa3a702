#pragma once

#include "core/Placement.h"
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
    const core::PlacementTarget& Placement() const;

private:
    struct Rectangle : core::PlacementTarget {
        int left = 0, top = 0, width = 0, height = 0;
        int GetLeft() const override { return left; }
        int GetTop() const override { return top; }
        int GetWidth() const override { return width; }
        int GetHeight() const override { return height; }
        void SetLeft(int value) override { left = value; }
        void SetTop(int value) override { top = value; }
        void SetWidth(int value) override { width = value; }
        void SetHeight(int value) override { height = value; }
    };

    forms::TForm& form_;
    forms::TControl& pane_;
    bool active_ = false;
    Rectangle before_;
    std::vector<Gtk::Widget*> hidden_;
};
