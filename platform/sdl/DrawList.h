#pragma once

#include <SDL.h>

#include <vector>

namespace rb::sdl {

// One frame's drawing as commands for the renderer. The front-end records every frame and rasterises only a
// frame that differs from the one on screen: an unchanged picture then costs no drawing and no present.
// Textures are compared by identity, which holds because the caches keep every texture a frame used alive
// into the next frame.
class DrawList {
public:
    void Clear(SDL_Color color);
    // Triangles; `indices` may be empty (the vertices taken three at a time).
    void Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                  int indexCount);
    // A texture (its `source` part, the whole when null) into `target`, tinted by `tint` (colour and alpha).
    void Copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& target, SDL_Color tint);
    void Fill(const SDL_FRect& rect, SDL_Color color);

    void Replay(SDL_Renderer* renderer) const;
    void Reset();
    bool Empty() const { return m_Commands.empty(); }
    bool operator==(const DrawList& other) const;

private:
    enum class Kind { Clear, Geometry, Copy, Fill };
    struct Command {
        Kind What = Kind::Clear;
        SDL_Texture* Texture = nullptr;
        SDL_Color Color{};
        bool bSource = false;
        SDL_Rect Source{};
        SDL_FRect Target{};
        int FirstVertex = 0;
        int VertexCount = 0;
        int FirstIndex = 0;
        int IndexCount = 0;
        bool operator==(const Command& other) const;
    };

    std::vector<Command> m_Commands;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
};

} // namespace rb::sdl
