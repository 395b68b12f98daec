/*
 * Clears the running scene on entry, asks for the next one by name, and records when that load
 * finishes. OnEnter subscribes to the load events, clears, then requests the load with itself as
 * user data. The success handler uses that pointer to tell this load from others before it sets
 * m_IsChangeSceneComplete, which each entry first puts back to false.
 */
#include "shell/ProcedureChangeScene.h"

#include <any>

#include "framework/BaseComponent.h"
#include "framework/procedure/ProcedureManager.h"
#include "framework/scene/SceneComponent.h"
#include "framework/scene/SceneEvents.h"
#include "shell/AssetUtility.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"

namespace rb {

void ProcedureChangeScene::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    m_IsChangeSceneComplete = false;

    m_EventHelper.Subscribe(framework::LoadSceneSuccessEventArgs::EventId,
                            [this](const void*, const framework::GameEventArgs& e) {
                                const auto& args = static_cast<const framework::LoadSceneSuccessEventArgs&>(e);
                                // The pointer form of any_cast answers null for user data of
                                // another type instead of throwing, so loads started elsewhere are
                                // passed over quietly.
                                const auto* owner = std::any_cast<ProcedureChangeScene*>(&args.UserData);
                                if (owner != nullptr && *owner == this) {
                                    m_IsChangeSceneComplete = true;
                                }
                            });
    // A failed load is not reported; the procedure stays.
    for (int id : {framework::LoadSceneFailureEventArgs::EventId, framework::LoadSceneUpdateEventArgs::EventId,
                   framework::LoadSceneDependencyAssetEventArgs::EventId}) {
        m_EventHelper.Subscribe(id, [](const void*, const framework::GameEventArgs&) {});
    }

    // Runs before LoadScene because it unloads every loaded scene asset; the new scene must not be
    // among them.
    UnloadSceneClear();
    if (GameEntry::Base != nullptr) {
        GameEntry::Base->ResetNormalGameSpeed();
    }
    if (GameEntry::Scene != nullptr) {
        const std::string sceneName = procedureOwner.GetString(Constant::ProcedureData::NextSceneName);
        GameEntry::Scene->LoadScene(AssetUtility::GetSceneAsset(sceneName), 0, this);
    }
}

void ProcedureChangeScene::OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    m_EventHelper.Destroy();
}

} // namespace rb
