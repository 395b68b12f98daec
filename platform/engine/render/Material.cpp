/*
 * Looks up colours and textures by name with find, so asking for an unset name adds no entry to
 * the maps.
 */
#include "engine/render/Material.h"

namespace rb::engine {

Color Material::GetColor(const std::string& name) const {
    auto it = m_Colors.find(name);
    return it != m_Colors.end() ? it->second : Color(1.0f);
}

std::string Material::GetTexture(const std::string& name) const {
    auto it = m_Textures.find(name);
    return it != m_Textures.end() ? it->second : std::string();
}

} // namespace rb::engine
