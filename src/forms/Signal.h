#pragma once

#include "forms/Connection.h"
#include "forms/Dispatch.h"

#include <glib-object.h>
#include <sigc++/functors/slot.h>

#include <utility>

namespace forms {
namespace detail {

template <class Method>
struct MemberSignal;

// The C side of a connection: GLib passes the emitting object first and the
// connection's data last; the member function gets what lies between.
template <class Class, class Result, class... Args>
struct MemberSignal<Result (Class::*)(Args...)> {
    template <Result (Class::*Method)(Args...)>
    static Result Call(gpointer /*emitter*/, Args... args, gpointer self) noexcept
    {
        if constexpr (std::is_void_v<Result>) {
            Dispatch([&] { (static_cast<Class*>(self)->*Method)(args...); });
        } else {
            Result result{};
            Dispatch([&] { result = (static_cast<Class*>(self)->*Method)(args...); });
            return result;
        }
    }
};

}  // namespace detail

// Connects `Method` of `self` to the C signal `signal` of `instance`; each
// emission runs the method inside the dispatch point, so an error shows in
// the standard error box and never reaches GLib. A method that fails gives
// the signal a zero result (FALSE, nullptr). The connection ends when the
// returned object goes: `self` keeps it as a member.
//
//   loaded_ = ConnectSignal<&Resource::Finished>(resource, "finished", this);
template <auto Method, class Class>
Connection ConnectSignal(gpointer instance, const char* signal, Class* self)
{
    using Signal = detail::MemberSignal<decltype(Method)>;
    return Connection(instance,
                      g_signal_connect(instance, signal, G_CALLBACK(&Signal::template Call<Method>), self));
}

// Connects `slot` to a gtkmm or glibmm signal (a widget's, a timeout's);
// `more` is what that signal's connect takes after the slot (after, an
// interval, a priority). The connection ends when the returned object goes.
//
//   draw_ = Connect(area_.signal_draw(), Dispatched(this, &TUpDown::OnDraw, true));
template <class Signal, class Slot, class... More>
Connection Connect(Signal&& signal, Slot&& slot, More&&... more)
{
    return Connection(signal.connect(std::forward<Slot>(slot), std::forward<More>(more)...));
}

// The same for a gtkmm signal: a slot that runs `method` of `self` inside
// the dispatch point and gives the signal `result` when the method fails.
//
//   draw_ = Connect(area_.signal_draw(), Dispatched(this, &TUpDown::OnDraw, true));
template <class Class, class Result, class... Args>
sigc::slot<Result, Args...> Dispatched(Class* self, Result (Class::*method)(Args...), Result failed)
{
    return [self, method, failed](Args... args) -> Result {
        Result result = failed;
        Dispatch([&] { result = (self->*method)(args...); });
        return result;
    };
}

template <class Class, class... Args>
sigc::slot<void, Args...> Dispatched(Class* self, void (Class::*method)(Args...))
{
    return [self, method](Args... args) { Dispatch([&] { (self->*method)(args...); }); };
}

}  // namespace forms
