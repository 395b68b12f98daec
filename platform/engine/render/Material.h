#pragma once

#include "engine/Object.h"
#include "engine/tween/IColorTarget.h"

#include <map>
#include <string>

namespace rb::engine {

// How a renderer paints: named colours ("_Color" is the main one, white unless set) and named textures
// ("_MainTex"), textures held by asset name. Each renderer owns its material; tweens drive "_Color".
class Material : public Object, public IColorTarget {
public:
    static constexpr const char* MainColor = "_Color";
    static constexpr const char* MainTexture = "_MainTex";

    Material() = default;
    explicit Material(std::string name) : m_Name(std::move(name)) {}
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    Color GetColor() const override { return GetColor(MainColor); }
    void SetColor(const Color& color) override { SetColor(MainColor, color); }
    // An unset colour reads as white (opaque), as an unset shader property would.
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& color) { m_Colors[name] = color; }
    bool HasColor(const std::string& name) const { return m_Colors.count(name) > 0; }
    const std::map<std::string, Color>& Colors() const { return m_Colors; }

    // Empty when unset.
    std::string GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, std::string asset) { m_Textures[name] = std::move(asset); }
    const std::map<std::string, std::string>& Textures() const { return m_Textures; }

private:
    std::string m_Name;
    std::map<std::string, Color> m_Colors;
    std::map<std::string, std::string> m_Textures;
};

} // namespace rb::engine
