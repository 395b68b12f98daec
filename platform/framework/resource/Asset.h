#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace rb::framework {

// What a load hands to its success callback; the kind follows the asset name's extension.
class Asset {
public:
    virtual ~Asset() = default;
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

// .txt .json .xml .bytes .lua .csv and anything without a more specific kind.
class TextAsset : public Asset {
public:
    std::string Text() const { return std::string(Bytes.begin(), Bytes.end()); }
};

// .png .jpg: the file's bytes; the size is read from a PNG header (0 when unknown).
class TextureAsset : public Asset {
public:
    int Width = 0;
    int Height = 0;
};

// .wav .mp3 .ogg: the file's bytes; the length is read from a WAV header (0 when unknown).
class AudioClipAsset : public Asset {
public:
    float Length = 0.0f;
};

// .mold and .stage: the template objects the engine's loader made (not live; instantiate them). They belong to
// the engine, so they are held weakly.
class TemplateAsset : public Asset {
public:
    std::vector<engine::Ref<engine::GameObject>> Roots;
    engine::GameObject* Root() const { return Roots.empty() ? nullptr : Roots.front().Get(); }
    bool Alive() const {
        for (const auto& root : Roots) {
            if (!root) {
                return false;
            }
        }
        return !Roots.empty();
    }
};

} // namespace rb::framework
