#include "shell/DefaultCallback.h"

#include "engine/Log.h"

namespace rb {

void DefaultCallback::OnLoadAssetFailureCallback(const std::string& assetName, framework::LoadResourceStatus,
                                                 const std::string& errorMessage, const std::any&) {
    engine::Log::Error(assetName + " : " + errorMessage);
}

} // namespace rb
