#pragma once

#include "forms/WindowAgreement.h"

namespace forms {

// The agreement on X11: the program puts its window where the form says, as
// the user's own position, and reads back where the window manager has it;
// the frame is the window manager's, as it reports it.
class X11Agreement final : public WindowAgreement {
public:
    X11Agreement(Gtk::Window& window, const TBounds& design, const TBounds& start, bool autoSize,
                 std::function<void()> sizeChanged);

private:
    Size ClientSizeOf(const GdkEventConfigure* event) const override;
    void FollowPosition() override;
    void KeepReachable() override;
    void PutBack() override;
    void SettleBounds() override;
    void FirstMapped() override;
    void ReadPosition();
    bool TitleBarOnAWorkArea() const;
};

}  // namespace forms
