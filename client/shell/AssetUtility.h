/*
 * Declares stateless functions that map a short name to the full path of one kind of asset. They
 * build the string and load nothing, so a wrong name goes unnoticed until the path is used.
 * Changing a pattern moves that kind of asset for every caller at once.
 */
#pragma once

#include <string>

namespace rb {

// The one producer of full asset names: every scene, form, model, sound, font and dictionary the client asks
// the resource system for is named here.
class AssetUtility {
public:
    static std::string GetLocalizationAsset(const std::string& languageName);
    // dictionaryName comes without its extension; languageName becomes the folder above it.
    static std::string GetDictionaryAsset(const std::string& languageName, const std::string& dictionaryName);
    static std::string GetFontAsset(const std::string& languageName, const std::string& fontName);
    static std::string GetConfigAsset(const std::string& configName);
    static std::string GetSceneAsset(const std::string& sceneName);
    static std::string GetUIFormAsset(const std::string& formName);
    static std::string GetUITextureAsset(const std::string& textureName);
    // The icon name carries its own extension.
    static std::string GetLabourHeadIcon(const std::string& iconName);
    static std::string GetUISoundAsset(const std::string& soundName);
    // extension without the dot
    static std::string GetSoundAsset(const std::string& soundName, const std::string& extension);
    static std::string GetMusicAsset(const std::string& musicName);
    static std::string GetEntityAsset(const std::string& entityName);
    static std::string GetSvrEntityAsset(const std::string& entityName);
    // Takes the name of the model's folder, not of a file; GetRoleModelTexture expects the same
    // one.
    static std::string GetRoleModel(const std::string& modelName);
    static std::string GetRoleModelTexture(const std::string& modelName);
    static std::string GetSkillAsset(const std::string& skillName);
    static std::string GetSkillTexture(const std::string& skillName);
    static std::string GetEffectAsset(const std::string& effectName);
    static std::string GetBuffEffectAsset(const std::string& effectName);
    static std::string GetSoldierTexture(const std::string& textureName);
    static std::string GetPropAsset(const std::string& propName);
    // Gives a .png, where GetPropAsset and GetHandPropAsset give a .mold from two different
    // folders.
    static std::string GetPropSpriteAsset(const std::string& propName);
    static std::string GetHandPropAsset(const std::string& propName);
    static std::string GetMapResAsset(const std::string& resourceName);
    // The extension is part of the argument, as for GetLabourHeadIcon.
    static std::string GetExpressionAsset(const std::string& nameWithExtension);
    // modulePath is relative to the Lua folder, and suffix comes without its dot.
    static std::string GetLuaFile(const std::string& modulePath, const std::string& suffix);
};

} // namespace rb
