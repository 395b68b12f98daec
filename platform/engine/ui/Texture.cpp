#include "engine/ui/Texture.h"

#include "engine/Application.h"
#include "engine/Log.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace rb::engine {

namespace {

std::string ResolveAsset(const std::string& name) {
    // An asset name stays inside the asset root, as every other asset does.
    return name.starts_with("Assets/") ? Application::AssetPath(name) : name;
}

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

} // namespace

std::shared_ptr<Texture> Texture::Load(const std::string& assetName) {
    const std::string path = ResolveAsset(assetName);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("texture not found: " + assetName);
        return nullptr;
    }
    // The signature, then the IHDR chunk whose first fields are the width and height.
    std::array<unsigned char, 24> head{};
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.gcount() != static_cast<std::streamsize>(head.size()) ||
        !std::equal(std::begin(kSignature), std::end(kSignature), head.begin()) ||
        std::string_view(reinterpret_cast<const char*>(head.data()) + 12, 4) != "IHDR") {
        Log::Error("texture is not a PNG image: " + assetName);
        return nullptr;
    }
    const std::uint32_t width = BigEndian32(head.data() + 16);
    const std::uint32_t height = BigEndian32(head.data() + 20);
    if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15) {
        Log::Error("texture has a bad size: " + assetName);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(assetName, static_cast<int>(width), static_cast<int>(height));
    texture->m_Path = path;
    return texture;
}

std::string Texture::ResolvePath(const std::string& assetName) {
    return ResolveAsset(assetName);
}

} // namespace rb::engine
