#pragma once

#include "forms/TControl.h"

#include <gtkmm/drawingarea.h>

#include <cstdint>

namespace forms {

enum class TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

// Up and down arrows over a position from Min to Max, without wrapping. The
// upper arrow steps up, the lower one down; holding an arrow repeats after a
// first delay. Each step that changes the position raises OnClick once, after
// the change; writing Position raises nothing.
class TUpDown : public TControl {
public:
    TUpDown(PixelFixed& parent, const TBounds& bounds, int min, int max, int tabOrder);
    Gtk::Widget& Widget() override { return area_; }

    int Position() const { return position_; }
    void SetPosition(int position);
    // What one press of an arrow does.
    void Step(TUDBtnType button);

    TUDClickEvent OnClick;

private:
    bool OnDraw(const Cairo::RefPtr<Cairo::Context>& cr);
    bool OnPress(GdkEventButton* event);
    bool OnRelease(GdkEventButton* event);
    bool OnKey(GdkEventKey* event);
    bool FirstRepeat();
    bool Repeat();
    void StopRepeat();

    Gtk::DrawingArea area_;
    int min_, max_;
    std::int16_t position_;
    TUDBtnType held_ = TUDBtnType::btNext;
    sigc::connection repeat_;
    bool pressed_ = false;
};

}  // namespace forms
