#pragma once

#include "forms/WindowAgreement.h"

namespace forms {

// The agreement on Wayland, where a program can neither place its window
// nor read where it is: the position stays what the form was given (kept
// for the next start on a window system that can place it), and the size is
// the window's own, without the frame the toolkit draws itself.
class WaylandAgreement final : public WindowAgreement {
public:
    WaylandAgreement(Gtk::Window& window, const TBounds& design, const TBounds& start, bool autoSize,
                     std::function<void()> sizeChanged)
        : WindowAgreement(window, design, start, autoSize, std::move(sizeChanged))
    {
    }

private:
    Size ClientSizeOf(const GdkEventConfigure* event) const override;
    void FollowPosition() override {}
    void KeepReachable() override {}
    void PutBack() override {}
    void SettleBounds() override;
};

}  // namespace forms
