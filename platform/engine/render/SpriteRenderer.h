#pragma once

#include "engine/render/Renderer.h"

#include <string>

namespace rb::engine {

// A flat picture (a quad) with a tint: its material's main colour.
class SpriteRenderer : public Renderer {
public:
    const std::string& Sprite() const { return m_Sprite; }
    void SetSprite(std::string sprite) { m_Sprite = std::move(sprite); }
    Color GetColor() const { return GetMaterial()->GetColor(); }
    void SetColor(const Color& color) { GetMaterial()->SetColor(color); }
    RenderItem Describe() const override;

private:
    friend void RegisterRenderComponents();
    std::string m_Sprite;
};

} // namespace rb::engine
