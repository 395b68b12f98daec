#pragma once

#include <initializer_list>
#include <utility>

#include "engine/ui/Button.h"

namespace rb {

// Wires each of a form's buttons to its handler on the form; a button the form's template lacks is passed over.
template <class Form>
void BindClicks(Form* form, std::initializer_list<std::pair<engine::Button*, void (Form::*)()>> bindings) {
    for (const auto& [button, action] : bindings) {
        if (button != nullptr) {
            button->OnClick().AddListener([form, action = action] { (form->*action)(); });
        }
    }
}

} // namespace rb
