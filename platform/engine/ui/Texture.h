#pragma once

#include <memory>
#include <string>

namespace rb::engine {

// A 2D picture by asset name with its pixel size. The engine keeps no pixels: the front-end loads them by
// name when it draws, so headless runs stay light.
class Texture {
public:
    Texture(std::string name, int width, int height) : m_Name(std::move(name)), m_Width(width), m_Height(height) {}

    // Reads the size from a PNG asset ("Assets/..." or a path); null and an error logged when the file is
    // missing or not a PNG.
    static std::shared_ptr<Texture> Load(const std::string& assetName);

    // Where an asset name ("Assets/...") is on disk (empty, logged, for one that climbs out with ".."); other
    // names are taken as paths.
    static std::string ResolvePath(const std::string& assetName);

    const std::string& Name() const { return m_Name; }
    // The file it was read from (empty for a texture made in code).
    const std::string& Path() const { return m_Path; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    std::string m_Name;
    std::string m_Path;
    int m_Width;
    int m_Height;
};

} // namespace rb::engine
