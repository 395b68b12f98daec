/*
 * Builds asset paths by putting the caller's names into fixed patterns, one pattern per kind of
 * asset. Names go in exactly as given, with no check that the asset exists and no special case for
 * an empty name. Where a pattern ends in an extension the caller must leave it off, or it appears
 * twice. Nothing is kept between calls, so the same names give the same path. The patterns start
 * from several root folders, so look up the root of each kind rather than inferring it from a
 * similar one.
 */
#include "shell/AssetUtility.h"

#include <fmt/format.h>

namespace rb {

std::string AssetUtility::GetLocalizationAsset(const std::string& languageName) {
    return fmt::format("Assets/ProjectRes/Localization/{0}.xml", languageName);
}

// The language is a folder here but the file name in GetLocalizationAsset, and the two lie under
// different roots: "English" and "Default" give
// Assets/GameMain/Localization/English/Dictionaries/Default.xml.
std::string AssetUtility::GetDictionaryAsset(const std::string& languageName, const std::string& dictionaryName) {
    return fmt::format("Assets/GameMain/Localization/{0}/Dictionaries/{1}.xml", languageName, dictionaryName);
}

std::string AssetUtility::GetFontAsset(const std::string& languageName, const std::string& fontName) {
    return fmt::format("Assets/ProjectRes/Font/{0}/{1}.ttf", languageName, fontName);
}

std::string AssetUtility::GetConfigAsset(const std::string& configName) {
    return fmt::format("Assets/ProjectRes/Config/{0}.bytes", configName);
}

std::string AssetUtility::GetSceneAsset(const std::string& sceneName) {
    return fmt::format("Assets/Scenes/{0}.stage", sceneName);
}

std::string AssetUtility::GetUIFormAsset(const std::string& formName) {
    return fmt::format("Assets/ProjectRes/UI/{0}.mold", formName);
}

std::string AssetUtility::GetUITextureAsset(const std::string& textureName) {
    return fmt::format("Assets/ProjectRes/UI/Texture/{0}.png", textureName);
}

std::string AssetUtility::GetLabourHeadIcon(const std::string& iconName) {
    return fmt::format("Assets/ProjectRes/UI/LabourHead/{0}", iconName);
}

// Lies under GameMain and is fixed to .wav, whereas GetSoundAsset uses ProjectRes and lets the
// caller choose the extension.
std::string AssetUtility::GetUISoundAsset(const std::string& soundName) {
    return fmt::format("Assets/GameMain/UI/UISounds/{0}.wav", soundName);
}

// The pattern supplies the dot: "hit" and "ogg" end in Sounds/hit.ogg, while ".ogg" would end in
// hit..ogg.
std::string AssetUtility::GetSoundAsset(const std::string& soundName, const std::string& extension) {
    return fmt::format("Assets/ProjectRes/Sounds/{0}.{1}", soundName, extension);
}

std::string AssetUtility::GetMusicAsset(const std::string& musicName) {
    return fmt::format("Assets/GameMain/Music/{0}.mp3", musicName);
}

std::string AssetUtility::GetEntityAsset(const std::string& entityName) {
    return fmt::format("Assets/ProjectRes/Entity/{0}.mold", entityName);
}

std::string AssetUtility::GetSvrEntityAsset(const std::string& entityName) {
    return fmt::format("Assets/ProjectRes/SvrRes/{0}.mold", entityName);
}

// The name picks a folder and the file in it is fixed, so GetRoleModelTexture with the same name
// points to the picture beside this model.
std::string AssetUtility::GetRoleModel(const std::string& modelName) {
    return fmt::format("Assets/ProjectRes/RoleModel/{0}/Body.mold", modelName);
}

std::string AssetUtility::GetRoleModelTexture(const std::string& modelName) {
    return fmt::format("Assets/ProjectRes/RoleModel/{0}/BodyImage.png", modelName);
}

std::string AssetUtility::GetSkillAsset(const std::string& skillName) {
    return fmt::format("Assets/ProjectRes/SkillRes/{0}.mold", skillName);
}

std::string AssetUtility::GetSkillTexture(const std::string& skillName) {
    return fmt::format("Assets/ProjectRes/SkillRes/Texture/{0}.png", skillName);
}

std::string AssetUtility::GetEffectAsset(const std::string& effectName) {
    return fmt::format("Assets/ProjectRes/Effect/{0}.mold", effectName);
}

// Buff is a subfolder of the one GetEffectAsset uses, so "Burn" here equals "Buff/Burn" there.
std::string AssetUtility::GetBuffEffectAsset(const std::string& effectName) {
    return fmt::format("Assets/ProjectRes/Effect/Buff/{0}.mold", effectName);
}

std::string AssetUtility::GetSoldierTexture(const std::string& textureName) {
    return fmt::format("Assets/ProjectRes/Soldier/Texture/{0}.png", textureName);
}

std::string AssetUtility::GetPropAsset(const std::string& propName) {
    return fmt::format("Assets/ProjectRes/Prop/Molds/{0}.mold", propName);
}

std::string AssetUtility::GetPropSpriteAsset(const std::string& propName) {
    return fmt::format("Assets/ProjectRes/Prop/Texture/{0}.png", propName);
}

std::string AssetUtility::GetHandPropAsset(const std::string& propName) {
    return fmt::format("Assets/ProjectRes/Prop/HandProp/{0}.mold", propName);
}

std::string AssetUtility::GetMapResAsset(const std::string& resourceName) {
    return fmt::format("Assets/ProjectRes/MapRes/{0}.mold", resourceName);
}

// Nothing is appended, so a name without its extension gives a path without one.
std::string AssetUtility::GetExpressionAsset(const std::string& nameWithExtension) {
    return fmt::format("Assets/ProjectRes/Expression/{0}", nameWithExtension);
}

// Slashes in modulePath become folders: "ui/Main" with "lua" gives
// Assets/ProjectRes/Lua/ui/Main.lua. Dots in it are not turned into slashes.
std::string AssetUtility::GetLuaFile(const std::string& modulePath, const std::string& suffix) {
    return fmt::format("Assets/ProjectRes/Lua/{0}.{1}", modulePath, suffix);
}

} // namespace rb
