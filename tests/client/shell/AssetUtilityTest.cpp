/*
 * Compares the asset names built by AssetUtility with the full paths written out by hand. One
 * table covers the path patterns, and a second test passes unusual arguments. The functions are
 * called with plain strings and return strings, so no asset has to exist and the order of the
 * tests does not matter.
 */
#include "shell/AssetUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using rb::AssetUtility;

namespace {

// Pairs the result of one call with the path it must equal. The call runs while the table is being
// built, so the loop just compares strings.
struct NameCase {
    std::string Produced;
    std::string Expected;
};

TEST(AssetUtilityTest, EveryPatternGivesItsFullAssetName) {
    // The paths do not share one root: most lie under Assets/ProjectRes, but dictionaries, UI
    // sounds and music are under Assets/GameMain and scenes under Assets/Scenes. Head icons and
    // expressions take a name that already has its extension, while GetSoundAsset gets the
    // extension separately and without a dot.
    const NameCase cases[] = {
        {AssetUtility::GetLocalizationAsset("English"), "Assets/ProjectRes/Localization/English.xml"},
        {AssetUtility::GetDictionaryAsset("Korean", "Default"),
         "Assets/GameMain/Localization/Korean/Dictionaries/Default.xml"},
        {AssetUtility::GetFontAsset("English", "F"), "Assets/ProjectRes/Font/English/F.ttf"},
        {AssetUtility::GetConfigAsset("Game"), "Assets/ProjectRes/Config/Game.bytes"},
        {AssetUtility::GetSceneAsset("Main"), "Assets/Scenes/Main.stage"},
        {AssetUtility::GetUIFormAsset("UIGame"), "Assets/ProjectRes/UI/UIGame.mold"},
        {AssetUtility::GetUITextureAsset("coin"), "Assets/ProjectRes/UI/Texture/coin.png"},
        {AssetUtility::GetLabourHeadIcon("h1.png"), "Assets/ProjectRes/UI/LabourHead/h1.png"},
        {AssetUtility::GetUISoundAsset("tap"), "Assets/GameMain/UI/UISounds/tap.wav"},
        {AssetUtility::GetSoundAsset("bgm", "mp3"), "Assets/ProjectRes/Sounds/bgm.mp3"},
        {AssetUtility::GetMusicAsset("theme"), "Assets/GameMain/Music/theme.mp3"},
        {AssetUtility::GetEntityAsset("Role"), "Assets/ProjectRes/Entity/Role.mold"},
        {AssetUtility::GetSvrEntityAsset("Npc"), "Assets/ProjectRes/SvrRes/Npc.mold"},
        {AssetUtility::GetRoleModel("R1"), "Assets/ProjectRes/RoleModel/R1/Body.mold"},
        {AssetUtility::GetRoleModelTexture("R1"), "Assets/ProjectRes/RoleModel/R1/BodyImage.png"},
        {AssetUtility::GetSkillAsset("Fire"), "Assets/ProjectRes/SkillRes/Fire.mold"},
        {AssetUtility::GetSkillTexture("Fire"), "Assets/ProjectRes/SkillRes/Texture/Fire.png"},
        {AssetUtility::GetEffectAsset("Boom"), "Assets/ProjectRes/Effect/Boom.mold"},
        {AssetUtility::GetBuffEffectAsset("Glow"), "Assets/ProjectRes/Effect/Buff/Glow.mold"},
        {AssetUtility::GetSoldierTexture("S"), "Assets/ProjectRes/Soldier/Texture/S.png"},
        {AssetUtility::GetPropAsset("Box"), "Assets/ProjectRes/Prop/Molds/Box.mold"},
        {AssetUtility::GetPropSpriteAsset("Box"), "Assets/ProjectRes/Prop/Texture/Box.png"},
        {AssetUtility::GetHandPropAsset("Axe"), "Assets/ProjectRes/Prop/HandProp/Axe.mold"},
        {AssetUtility::GetMapResAsset("Tree"), "Assets/ProjectRes/MapRes/Tree.mold"},
        {AssetUtility::GetExpressionAsset("smile.png"), "Assets/ProjectRes/Expression/smile.png"},
        // The suffix is taken as given, dot and all.
        {AssetUtility::GetLuaFile("ui/main", ".bytes"), "Assets/ProjectRes/Lua/ui/main..bytes"},
    };
    for (const NameCase& c : cases) {
        // EXPECT rather than ASSERT lets the loop go on, so one run shows every wrong path.
        EXPECT_EQ(c.Produced, c.Expected);
    }
}

TEST(AssetUtilityTest, ArgumentsAreInsertedAsTextEvenWithBraces) {
    // Text that looks like a placeholder must come out unchanged; expanding it a second time would
    // alter the name.
    EXPECT_EQ(AssetUtility::GetSceneAsset("{0}{1}"), "Assets/Scenes/{0}{1}.stage");
    // Empty arguments are not rejected: the folder and the dot between name and extension remain.
    EXPECT_EQ(AssetUtility::GetSoundAsset("", ""), "Assets/ProjectRes/Sounds/.");
}

} // namespace
