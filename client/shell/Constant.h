/*
 * Holds the fixed names and limits that client code shares: a procedure data item, sound names and
 * groups, settings keys and advertisement limits. Being inline, each constant is one object
 * however many source files include it. Much of the text must match something outside the program,
 * such as a sound file or an entry already stored on a player's device, so a value can't be
 * changed as freely as a constant's name.
 */
#pragma once

#include <string>

namespace rb::Constant {

namespace ProcedureData {
// The procedure machine's string data item naming the scene the scene-change procedure loads.
inline const std::string NextSceneName = "NextSceneName";
} // namespace ProcedureData

namespace Sound {
// Load priority of every sound request.
inline constexpr int DefaultPriority = 100;
} // namespace Sound

namespace SoundGroup {
// A group name also becomes part of a settings key: "UI" put into "Setting.{0}Muted" gives
// "Setting.UIMuted". Changing it leaves the stored value behind under the old key.
inline const std::string UI = "UI";
inline const std::string Space = "Space";
} // namespace SoundGroup

// Short sound names; a name without an extension is a .wav.
namespace AudioClip {
// With no extension this stands for click.wav, while "reward.mp3" below is taken as it is.
inline const std::string Click = "click";
inline const std::string Dice = "dice";
inline const std::string Chip = "chip";
inline const std::string Cost = "cost";
inline const std::string Fail = "fail";
inline const std::string StockDeal = "stockdeal";
inline const std::string Reward = "reward.mp3";
inline const std::string Dead = "dead";
inline const std::string RedAlert = "alert";
inline const std::string Dig = "dig";
inline const std::string BeHitted = "behitted";
inline const std::string EatFood = "eat";
inline const std::string Chat = "chat.mp3";
inline const std::string EquiHandProp = "equi_handprop.mp3";
inline const std::string TriggerWoodDoor = "trigger_wood_door";
inline const std::string TriggerOpenBox = "trigger_open_box";
inline const std::string TriggerSpears = "trigger_spears.mp3";
inline const std::string DuckBeHitted = "duck.mp3";
inline const std::string ChickenBeHitted = "chicken.mp3";
inline const std::string PigBeHitted = "pig_behitted.mp3";
inline const std::string TearParper = "tear_parper";
inline const std::string Mail = "mail";
inline const std::string NGAttack = "ng_attack";
inline const std::string TriggerWoodIO = "trigger_wood_io";
inline const std::string TriggerFenceIO = "trigger_fence_io.mp3";
inline const std::string GetProp = "get_prop";
inline const std::string GetCoin = "get_coin";
inline const std::string UseProp = "use_prop";
// The text, not the constant's name, picks the sound. Its capital letter counts on file systems
// that tell cases apart.
inline const std::string RoleRolled = "roleSelected.mp3";
inline const std::string ShibieAttack = "ShibieAttack.mp3";
inline const std::string DragSlider = "dragslide.mp3";
inline const std::string SetTalkContent = "settalkcontent.mp3";
// This name is not ASCII, so the source file's encoding must be kept or the bytes no longer match
// the sound's name.
inline const std::string StoneTrigger = "滚石机关触发";
inline const std::string StoneDoorMove = "stonemove";
inline const std::string LockPassword = "lock_password1";
inline const std::string LockPasswordCorrect = "lock_password2";
inline const std::string Unlock = "unlock";
inline const std::string WoodDoor = "wooddoor";
inline const std::string Flee = "flee.mp3";
} // namespace AudioClip

// Keys of the persistent settings store.
namespace Setting {
// Holds a language name such as "English"; LanguageSettings decides whether the stored one can be
// used.
inline const std::string Language = "Setting.Language";
inline const std::string PlayerEventData = "PlayerEventData";
inline const std::string QualityLevel = "Setting.QualityLevel";
// {0} is a sound group name.
inline const std::string SoundGroupMuted = "Setting.{0}Muted";
inline const std::string SoundGroupVolume = "Setting.{0}Volume";
// The fixed keys from here to UISoundVolume have the same shape as the group pattern: a group
// named "Music" would land on this very key.
inline const std::string MusicMuted = "Setting.MusicMuted";
inline const std::string MusicVolume = "Setting.MusicVolume";
inline const std::string SoundMuted = "Setting.SoundMuted";
inline const std::string SoundVolume = "Setting.SoundVolume";
// Not the key of the "UI" group, which the pattern turns into "Setting.UIMuted".
inline const std::string UISoundMuted = "Setting.UISoundMuted";
inline const std::string UISoundVolume = "Setting.UISoundVolume";
inline const std::string OperateSetting = "OperateSetting";
inline const std::string GameSetting = "Setting.GameSetting";
} // namespace Setting

namespace GlobalData {
// Seconds between two advertisements.
inline constexpr float AdCooldown = 60;
// Rewarded advertisements a day; the server counts them.
inline constexpr int MaxAdRewardTimes = 6;
} // namespace GlobalData

namespace PlayerPrefsKey {
inline const std::string LastShowAdTime = "LastShowAdTime";
inline const std::string OperateItemPosData = "OperateItemPosData";
} // namespace PlayerPrefsKey

} // namespace rb::Constant
