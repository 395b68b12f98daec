/*
 * Supplies ready-made success and failure callbacks for asset loads that end in an image or a
 * material. The caller passes the target as a raw pointer in userData, and Target unpacks it when
 * the load completes. The target therefore has to outlive the load.
 */
#include "shell/DefaultCallback.h"

#include "engine/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"

namespace rb {

namespace {

// any_cast matches the exact type: a pointer to a derived class stored in userData does not count
// as T*. A wrong type, an empty value and a null pointer all end in the same logged error.
template <class T>
T* Target(const std::any& userData, const std::string& assetName) {
    const auto* target = std::any_cast<T*>(&userData);
    if (target == nullptr || *target == nullptr) {
        engine::Log::Error(assetName + " : loaded without a target to set it on");
        return nullptr;
    }
    return *target;
}

} // namespace

void DefaultCallback::OnLoadAndSetSprite(const std::string& assetName, std::shared_ptr<framework::Asset> asset, float,
                                         const std::any& userData) {
    auto* image = Target<engine::Image>(userData, assetName);
    auto texture = std::dynamic_pointer_cast<framework::TextureAsset>(asset);
    // A missing target has been logged by now; an asset that is not a texture is dropped without a
    // message.
    if (image == nullptr || texture == nullptr) {
        return;
    }
    auto engineTexture = std::make_shared<engine::Texture>(assetName, texture->Width, texture->Height);
    const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->Width), static_cast<float>(texture->Height)};
    // The sprite covers the full pixel size, with its pivot at the centre.
    image->SetOverrideSprite(std::make_shared<engine::Sprite>(engineTexture, whole, glm::vec2(0.5f, 0.5f)));
}

void DefaultCallback::OnLoadAndSetMainTex(const std::string& assetName, std::shared_ptr<framework::Asset>, float,
                                          const std::any& userData) {
    if (auto* material = Target<engine::Material>(userData, assetName)) {
        // The material is given the asset's name, not the loaded asset.
        material->SetTexture(engine::Material::MainTexture, assetName);
    }
}

void DefaultCallback::OnLoadAssetFailureCallback(const std::string& assetName, framework::LoadResourceStatus,
                                                 const std::string& errorMessage, const std::any&) {
    engine::Log::Error(assetName + " : " + errorMessage);
}

framework::LoadAssetCallbacks DefaultCallback::SpriteCallbacks() {
    return {&OnLoadAndSetSprite, &OnLoadAssetFailureCallback};
}

framework::LoadAssetCallbacks DefaultCallback::MainTexCallbacks() {
    return {&OnLoadAndSetMainTex, &OnLoadAssetFailureCallback};
}

} // namespace rb
