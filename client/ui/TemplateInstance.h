#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace rb::engine {
class GameObject;
} // namespace rb::engine

namespace rb {

// Puts a copy of a .mold template under its object when created, so several scenes carry one shared piece
// of UI (the message box service) without repeating it.
class TemplateInstance : public engine::Behaviour {
public:
    // Full asset name of the template.
    std::string asset;

    void Awake() override;

    // The copy made, or null when the template could not be loaded.
    engine::GameObject* Instance() const { return m_Instance; }

private:
    engine::GameObject* m_Instance = nullptr;
};

} // namespace rb
