#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "world/PawnProperty.h"

namespace rb {

// What a pawn is shown with: where the server put it, the property object it keeps (shared, not copied) and
// its entity type ("Player", "PlayerAI", "AIAgent").
struct PawnInitParam {
    PawnInitParam(const glm::vec3& position, std::shared_ptr<PawnProperty> property, std::string entityType)
        : Position(position), Property(std::move(property)), EntityType(std::move(entityType)) {}
    // A new empty property; the caller fills in the entity type.
    explicit PawnInitParam(const glm::vec3& position)
        : Position(position), Property(std::make_shared<PawnProperty>()) {}

    glm::vec3 Position{0.0f};
    std::shared_ptr<PawnProperty> Property;
    std::string EntityType;
};

} // namespace rb
