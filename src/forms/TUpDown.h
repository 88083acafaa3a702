#pragma once

#include "forms/Connection.h"
#include "forms/TControl.h"
#include "forms/UpDownArea.h"

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

enum class TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

// Up and down arrows over a position from Min to Max, without wrapping. The
// upper arrow steps up, the lower one down; holding an arrow repeats after a
// first delay, until the release or anything else that ends the hold
// (a broken grab, hiding, focus loss, destruction). Each step that changes the position raises OnClick once,
// after the change; writing Position raises nothing.
class TUpDown : public TControl {
public:
    TUpDown(PixelFixed& parent, const TBounds& bounds, int min, int max, int tabOrder);
    ~TUpDown() override;
    Gtk::Widget& Widget() override { return area_; }

    int Position() const { return position_; }
    void SetPosition(int position);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // What one press of an arrow does.
    void Step(TUDBtnType button);
    // A screen reader's new value: the position goes there at once and
    // OnClick runs once, as after a step in that direction. A value outside
    // Min to Max, or the position itself, changes nothing (false when out).
    bool StepTo(int position);

    // What a screen reader calls a step up and a step down (without names,
    // "increment" and "decrement").
    void SetStepNames(const std::string& up, const std::string& down);
    const std::string& StepName(TUDBtnType button) const
    {
        return button == TUDBtnType::btNext ? stepUpName_ : stepDownName_;
    }

    TUDClickEvent OnClick;

private:
    bool OnDraw(const Cairo::RefPtr<Cairo::Context>& cr);
    bool OnPress(GdkEventButton* event);
    bool OnRelease(GdkEventButton* event);
    bool OnKey(GdkEventKey* event);
    bool FirstRepeat();
    bool Repeat();
    void StopRepeat();
    // Whatever ends a hold besides the release: the pointer grab broken, the
    // arrows hidden, the focus gone elsewhere.
    void LetGo();
    bool OnGrabBroken(GdkEventGrabBroken* event);
    bool OnFocusOut(GdkEventFocus* event);
    void OnGrabNotify(bool wasGrabbed);

    UpDownArea area_{*this};
    std::string stepUpName_, stepDownName_;
    int min_, max_;
    std::int16_t position_;
    TUDBtnType held_ = TUDBtnType::btNext;
    bool pressed_ = false;
    Connection repeat_;
    std::vector<Connection> connections_;  // the area's
};

}  // namespace forms
