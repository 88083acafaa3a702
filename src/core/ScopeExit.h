#pragma once

#include <utility>

namespace core {

// Runs `undo` when the scope ends, however it ends (a return, an
// exception): a flag set for the length of a call is cleared after it.
//
//   busy_ = true;
//   const core::ScopeExit done([this] { busy_ = false; });
template <class Undo>
class ScopeExit {
public:
    explicit ScopeExit(Undo undo) : undo_(std::move(undo)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { undo_(); }

private:
    Undo undo_;
};

}  // namespace core
