#pragma once

#include <optional>
#include <utility>

namespace forms {

// The client sizes the program asks the window system for, against the
// sizes its configure events report. Until the window system answers a
// request, an event that still reports the size the request replaced was
// sent before the request was handled and is stale; any other size is the
// window system's own decision (a maximise, a drag, its limits).
class SizeRequests {
public:
    using Size = std::pair<int, int>;

    // The program asks for `size`.
    void Asked(Size size);
    // The window system decides the size now (the window is being maximised
    // or restored): whatever it reports next is the size.
    void Forget() { requested_.reset(); }
    // A configure event reports `size`. False when it is stale.
    bool Reported(Size size);
    // The size asked for last and not yet seen in a report.
    const std::optional<Size>& Pending() const { return requested_; }

private:
    std::optional<Size> requested_;
    // The size the pending request replaced: the one asked for before it, or
    // else the one last reported.
    Size superseded_{0, 0};
    Size reported_{0, 0};
};

}  // namespace forms
