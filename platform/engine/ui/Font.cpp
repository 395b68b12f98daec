/*
 * Looks up a font's file by the path rule textures use and returns a Font that records name and
 * path, without reading the file.
 */
#include "engine/ui/Font.h"

#include "engine/Log.h"
#include "engine/ui/Texture.h"

#include <filesystem>

namespace rb::engine {

std::shared_ptr<Font> Font::Load(const std::string& assetName) {
    const std::string path = Texture::ResolvePath(assetName);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        Log::Error("font not found: " + assetName);
        return nullptr;
    }
    return std::make_shared<Font>(assetName, path);
}

} // namespace rb::engine
