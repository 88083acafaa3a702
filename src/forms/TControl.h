#pragma once

#include "forms/PixelFixed.h"
#include "forms/TObject.h"

#include <string>

namespace forms {

// A control at pixel bounds in its parent's client area.
class TControl : public TObject {
public:
    TControl(PixelFixed& parent, const TBounds& bounds, int tabOrder = -1);
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // The widget that stands for this control. A derived class calls Attach
    // once that widget exists; the widget leaves its parent when destroyed.
    virtual Gtk::Widget& Widget() = 0;

    const TBounds& Bounds() const { return bounds_; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(bounds_.Left, bounds_.Top, width, bounds_.Height); }
    int TabOrder() const { return tabOrder_; }

    // What a screen reader calls the control, and what it says about it on
    // request; without a name it reads the control's caption or text. A
    // control whose widget changes (a pane whose engine comes later) keeps
    // them for the next one.
    virtual void SetAccessibleName(const std::string& name);
    virtual void SetAccessibleDescription(const std::string& description);

protected:
    void Attach();
    // The widget leaves the window for good (a stand-in another control
    // has replaced): nothing meets it any more, a screen reader included.
    void Detach();

private:
    PixelFixed& parent_;
    TBounds bounds_;
    int tabOrder_;
    Gtk::Widget* attached_ = nullptr;
};

}  // namespace forms
