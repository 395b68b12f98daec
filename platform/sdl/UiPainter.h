#pragma once

#include <SDL.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>

namespace rb::engine {
class GameObject;
class Graphic;
class Image;
class LineChart;
class Text;
} // namespace rb::engine

namespace rb::sdl {

class DrawList;
class TextCache;
class TextureCache;

// Draws the canvases: every graphic in the UI system's order, screen-space canvases in pixels and
// world-space ones through the scene camera.
class UiPainter {
public:
    // A world point to renderer pixels (y down); false when it cannot be seen (behind the camera).
    using Projector = std::function<bool(const glm::vec3&, SDL_FPoint&)>;

    UiPainter(DrawList& list, TextCache& texts, TextureCache& textures)
        : m_List(list), m_Texts(texts), m_Textures(textures) {}

    // Every graphic: the world-space canvases', then the screen-space ones'. `screenHeight` flips the
    // canvases' y-up pixels; `worldProjector` serves world-space canvases (null: they are not drawn, as
    // without a camera).
    void Draw(int screenHeight, const Projector& worldProjector, double realTime);
    // The immediate-mode GUI's commands of this frame, over everything.
    void DrawGui();
    // Real time at which the drawn picture changes by itself (a text caret blinks); infinity when it does not.
    double NextChange() const { return m_NextChange; }

private:
    void DrawGraphic(rb::engine::Graphic& graphic, const rb::engine::GameObject* hovered);
    bool Corners(const rb::engine::Graphic& graphic, SDL_FPoint out[4]) const;
    bool Project(const rb::engine::Graphic& graphic, const glm::vec3& world, SDL_FPoint& out) const;
    void DrawImage(const rb::engine::Image& image);
    void DrawText(const rb::engine::Text& text);
    void DrawChart(const rb::engine::LineChart& chart);
    void DrawCaret(const rb::engine::Text& text, int caret, const SDL_FRect& block, int size);

    DrawList& m_List;
    TextCache& m_Texts;
    TextureCache& m_Textures;
    int m_ScreenHeight = 0;
    const Projector* m_World = nullptr;
    double m_RealTime = 0.0;
    double m_NextChange = 0.0;
};

} // namespace rb::sdl
