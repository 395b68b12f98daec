/*
 * Requests the dictionary for the current language and holds the flow until it has arrived.
 * OnEnter enters a false flag under the asset's name, the success event turns it true, and
 * OnUpdate checks the flags before changing to login. A failed load is only logged, so its flag
 * stays false and the procedure stays too.
 */
#include "shell/ProcedureConfig.h"

#include "engine/Log.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/localization/LocalizationEvents.h"
#include "shell/AssetUtility.h"
#include "shell/GameEntry.h"

namespace rb {

void ProcedureConfig::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    eventHelper.Subscribe(framework::LoadDictionarySuccessEventArgs::EventId,
                          [this](const void*, const framework::GameEventArgs& e) {
                              const auto& args = static_cast<const framework::LoadDictionarySuccessEventArgs&>(e);
                              loadedFlags["Dictionary." + args.DictionaryAssetName] = true;
                          });
    eventHelper.Subscribe(framework::LoadDictionaryFailureEventArgs::EventId,
                          [](const void*, const framework::GameEventArgs& e) {
                              const auto& args = static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
                              engine::Log::Error("load dictionary Failure " + args.DictionaryAssetName);
                              engine::Log::Error(args.ErrorMessage);
                          });

    // With no component no flag is entered; on a first entry the map is then empty, AllLoaded
    // passes, and the next update goes on to login without a dictionary.
    if (GameEntry::Localization == nullptr) {
        engine::Log::Error("ProcedureConfig: no localisation component");
        return;
    }
    const std::string assetName =
        AssetUtility::GetLocalizationAsset(framework::LanguageName(GameEntry::Localization->GetLanguage()));
    // Entered before ReadData, so a success event raised during that call is not overwritten with
    // false.
    loadedFlags["Dictionary." + assetName] = false;
    GameEntry::Localization->ReadData(assetName, assetName);
}

void ProcedureConfig::OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds,
                               float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!AllLoaded(loadedFlags)) {
        return;
    }
    ChangeToLogin(procedureOwner);
}

void ProcedureConfig::OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    eventHelper.Destroy();
}

} // namespace rb
