/*
 * Answers a component's name, tag and transform from its game object, with null, empty or false
 * while it is attached to none.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"

namespace rb::engine {

namespace {
// Name and Tag return references, so the empty fallback must outlive the call.
const std::string kNoName;
} // namespace

Transform* Component::GetTransform() const {
    return m_GameObject != nullptr ? m_GameObject->GetTransform() : nullptr;
}

const std::string& Component::Name() const {
    return m_GameObject != nullptr ? m_GameObject->Name() : kNoName;
}

const std::string& Component::Tag() const {
    return m_GameObject != nullptr ? m_GameObject->Tag() : kNoName;
}

bool Component::CompareTag(const std::string& tag) const {
    return m_GameObject != nullptr && m_GameObject->CompareTag(tag);
}

} // namespace rb::engine
