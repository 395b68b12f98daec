#pragma once

#include <any>
#include <memory>
#include <string>

#include "framework/resource/ResourceComponent.h"

namespace rb {

// Shared callbacks of the resource system's asset loads.
class DefaultCallback {
public:
    // asset: a texture; userData: the engine::Image* that shows the whole texture as its override sprite.
    static void OnLoadAndSetSprite(const std::string& assetName, std::shared_ptr<framework::Asset> asset,
                                   float duration, const std::any& userData);
    // asset: a texture; userData: the engine::Material* whose "_MainTex" it becomes.
    static void OnLoadAndSetMainTex(const std::string& assetName, std::shared_ptr<framework::Asset> asset,
                                    float duration, const std::any& userData);
    // Only logged: the asset name, " : " and the error message.
    static void OnLoadAssetFailureCallback(const std::string& assetName, framework::LoadResourceStatus status,
                                           const std::string& errorMessage, const std::any& userData);
    // The three above as the resource component's callback pair.
    static framework::LoadAssetCallbacks SpriteCallbacks();
    static framework::LoadAssetCallbacks MainTexCallbacks();
};

} // namespace rb
