/*
 * Records drawing calls as plain values, plays them back on a renderer in recording order, and
 * compares two recordings. Commands sit in one list, while the vertices and indices of all batches
 * share two arrays that commands refer to by offset. Offsets stay valid when those arrays grow,
 * where pointers would not. Recording only appends, so a list is Reset before it takes a new
 * frame.
 */
#include "sdl/DrawList.h"

namespace rb::sdl {

namespace {

bool Same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Floats are compared exactly, so even a sub-pixel move counts as a different picture.
bool Same(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Same(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && Same(a.color, b.color) &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

} // namespace

// Source matters only when a source part was given. Offsets and counts are compared here, the
// vertex and index contents in DrawList's own comparison.
bool DrawList::Command::operator==(const Command& other) const {
    return What == other.What && Texture == other.Texture && Same(Color, other.Color) && bSource == other.bSource &&
           (!bSource || SDL_RectEquals(&Source, &other.Source)) && Same(Target, other.Target) &&
           FirstVertex == other.FirstVertex && VertexCount == other.VertexCount && FirstIndex == other.FirstIndex &&
           IndexCount == other.IndexCount;
}

// Records a clear of the render target; commands already in the list stay, unlike with Reset.
void DrawList::Clear(SDL_Color color) {
    Command command;
    command.What = Kind::Clear;
    command.Color = color;
    m_Commands.push_back(command);
}

void DrawList::Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                        int indexCount) {
    Command command;
    command.What = Kind::Geometry;
    command.Texture = texture;
    // Both offsets are taken before the arrays grow, so they point at this batch's first element.
    // Indices are stored unchanged and count from the batch's own first vertex: after a quad of 4
    // vertices and 6 indices, a second quad gets FirstVertex 4 and FirstIndex 6, and its indices
    // still run from 0 to 3.
    command.FirstVertex = static_cast<int>(m_Vertices.size());
    command.VertexCount = vertexCount;
    command.FirstIndex = static_cast<int>(m_Indices.size());
    command.IndexCount = indices != nullptr ? indexCount : 0;
    m_Vertices.insert(m_Vertices.end(), vertices, vertices + vertexCount);
    if (indices != nullptr) {
        m_Indices.insert(m_Indices.end(), indices, indices + indexCount);
    }
    m_Commands.push_back(command);
}

void DrawList::Copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& target, SDL_Color tint) {
    Command command;
    command.What = Kind::Copy;
    command.Texture = texture;
    command.Color = tint;
    // The rectangle is copied, so the caller's pointer need not outlive the call; the flag
    // remembers that null meant the whole texture.
    command.bSource = source != nullptr;
    if (source != nullptr) {
        command.Source = *source;
    }
    command.Target = target;
    m_Commands.push_back(command);
}

void DrawList::Fill(const SDL_FRect& rect, SDL_Color color) {
    Command command;
    command.What = Kind::Fill;
    command.Color = color;
    command.Target = rect;
    m_Commands.push_back(command);
}

// Changes nothing in the list, so the same frame can be replayed again later, as long as its
// textures still exist.
void DrawList::Replay(SDL_Renderer* renderer) const {
    for (const Command& command : m_Commands) {
        switch (command.What) {
        case Kind::Clear:
            SDL_SetRenderDrawColor(renderer, command.Color.r, command.Color.g, command.Color.b, command.Color.a);
            SDL_RenderClear(renderer);
            break;
        case Kind::Geometry:
            SDL_RenderGeometry(renderer, command.Texture, m_Vertices.data() + command.FirstVertex, command.VertexCount,
                               command.IndexCount > 0 ? m_Indices.data() + command.FirstIndex : nullptr,
                               command.IndexCount);
            break;
        case Kind::Copy:
            // The tint is state on the texture rather than an argument of the copy, so it has to
            // be set first.
            SDL_SetTextureColorMod(command.Texture, command.Color.r, command.Color.g, command.Color.b);
            SDL_SetTextureAlphaMod(command.Texture, command.Color.a);
            SDL_RenderCopyF(renderer, command.Texture, command.bSource ? &command.Source : nullptr, &command.Target);
            // Geometry tints through its vertices; a texture it shares stays untinted for it.
            SDL_SetTextureColorMod(command.Texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(command.Texture, 255);
            break;
        case Kind::Fill:
            SDL_SetRenderDrawColor(renderer, command.Color.r, command.Color.g, command.Color.b, command.Color.a);
            SDL_RenderFillRectF(renderer, &command.Target);
            break;
        }
    }
}

void DrawList::Reset() {
    m_Commands.clear();
    m_Vertices.clear();
    m_Indices.clear();
}

// The order of the commands counts, since later ones draw over earlier ones. Vertices need a loop
// because SDL_Vertex has no equality of its own, and the size check above keeps that loop within
// both arrays.
bool DrawList::operator==(const DrawList& other) const {
    if (m_Commands != other.m_Commands || m_Vertices.size() != other.m_Vertices.size() ||
        m_Indices != other.m_Indices) {
        return false;
    }
    for (std::size_t i = 0; i < m_Vertices.size(); ++i) {
        if (!Same(m_Vertices[i], other.m_Vertices[i])) {
            return false;
        }
    }
    return true;
}

} // namespace rb::sdl
