#pragma once

#include <any>
#include <string>

#include "framework/resource/ResourceComponent.h"

namespace rb {

// Shared callbacks of the resource system's asset loads.
class DefaultCallback {
public:
    // Only logged: the asset name, " : " and the error message.
    static void OnLoadAssetFailureCallback(const std::string& assetName, framework::LoadResourceStatus status,
                                           const std::string& errorMessage, const std::any& userData);
};

} // namespace rb
