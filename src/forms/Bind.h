#pragma once

namespace forms {

// Binds a form's handler method to a control's event.
template <class Form, class... Args>
auto Bind(Form* form, void (Form::*method)(Args...))
{
    return [form, method](Args... args) { (form->*method)(args...); };
}

}  // namespace forms
