/*
 * Checks shipped assets by loading them with the SDL libraries directly, with no client or server
 * running. The sound test opens a dummy audio device, decodes each named clip and judges its
 * length from the decoded size. The die test converts each face to a fixed pixel layout and
 * samples nine spots and one corner. Both resolve names through AssetUtility and
 * Application::AssetPath, so a wrong path rule fails here just as a missing file does.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "shell/AssetUtility.h"
#include "shell/Constant.h"
#include "shell/SoundComponentExt.h"

namespace {

using namespace rb;

// Every clip the client plays, and the reserved names a model's animation may name, load in SDL_mixer.
TEST(ContentTest, EverySoundNameLoadsAsAClip) {
    // The hint must be set before the audio subsystem starts, since the driver is chosen then; the
    // dummy one needs no sound hardware.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    // Mono, 16-bit, 22050 Hz: the length computed below relies on these three values, so change
    // them together.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    namespace clip = Constant::AudioClip;
    const std::vector<std::string> names = {clip::Click,
                                            clip::Dice,
                                            clip::Chip,
                                            clip::Fail,
                                            clip::StockDeal,
                                            clip::Reward,
                                            "cost",
                                            "broken",
                                            "bgm.mp3",
                                            clip::Dead,
                                            clip::RedAlert,
                                            clip::Dig,
                                            clip::BeHitted,
                                            clip::EatFood,
                                            clip::Chat,
                                            clip::EquiHandProp,
                                            clip::TriggerWoodDoor,
                                            clip::TriggerOpenBox,
                                            clip::TriggerSpears,
                                            clip::DuckBeHitted,
                                            clip::ChickenBeHitted,
                                            clip::PigBeHitted,
                                            clip::TearParper,
                                            clip::Mail,
                                            clip::NGAttack,
                                            clip::TriggerWoodIO,
                                            clip::TriggerFenceIO,
                                            clip::GetProp,
                                            clip::GetCoin,
                                            clip::UseProp,
                                            clip::RoleRolled,
                                            clip::ShibieAttack,
                                            clip::DragSlider,
                                            clip::SetTalkContent,
                                            clip::StoneTrigger,
                                            clip::StoneDoorMove,
                                            clip::LockPassword,
                                            clip::LockPasswordCorrect,
                                            clip::Unlock,
                                            clip::WoodDoor,
                                            clip::Flee};
    for (const std::string& name : names) {
        const auto split = SoundComponentExt::SoundWithSuffix::Split(name);
        const std::string path =
            engine::Application::AssetPath(AssetUtility::GetSoundAsset(split.SoundAsst, split.Suffix));
        // Mix_LoadWAV converts the whole clip to the opened device's format, whatever the file's
        // own rate, which is why alen can be turned into seconds.
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        // Short clips, the music a few seconds: about 2 bytes a sample at 22050 Hz once decoded.
        const double seconds = static_cast<double>(chunk->alen) / (22050.0 * 2.0);
        // One second is 44100 bytes, so a clip needs more than 882 bytes and fewer than 88200, or
        // 882000 for the music. The lower bound catches a file that decodes to next to nothing.
        EXPECT_GT(seconds, 0.02) << name;
        EXPECT_LT(seconds, name == "bgm.mp3" ? 20.0 : 2.0) << name;
        Mix_FreeChunk(chunk);
    }
    // Closing runs in the reverse order of opening, after every chunk was freed while the device
    // was still open.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The six faces differ, carry pips in the expected places and keep transparent corners for the rounded edge.
TEST(ContentTest, DieFacesShowTheirPips) {
    auto load = [](int number) {
        const std::string path =
            engine::Application::AssetPath(AssetUtility::GetUITextureAsset("dice_" + std::to_string(number)));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        // An ASSERT cannot be used in a lambda that returns a value, so a failed load is noted
        // here and travels on as null to the ASSERT_NE in the loop.
        EXPECT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
        // RGBA32 puts the bytes in memory as red, green, blue, alpha on either byte order; the
        // samples below index bytes 1 and 3 on that basis.
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        return rgba;
    };
    // Whether a pip covers the spot at grid column c, row r (0..2) of the 3 x 3 pip grid.
    auto pip = [](SDL_Surface* face, int c, int r) {
        // The grid sits at about 27%, 50% and 73% of the side, so on a face 100 pixels wide column
        // 1 is sampled near x = 50, whatever size the image has.
        const int x = static_cast<int>(face->w * (0.27 + 0.23 * c));
        const int y = static_cast<int>(face->h * (0.27 + 0.23 * r));
        // Rows are stepped by pitch, which counts bytes and may include padding beyond the width
        // times 4.
        const auto* p = static_cast<const Uint8*>(face->pixels) + y * face->pitch + x * 4;
        return p[1] < 100; // white face: green high; black and red pips: green low
    };
    // Indexed by face, then row, then column; the empty entry 0 lets the face number serve as the
    // index. expected[2] has its pips at the top left and bottom right.
    const bool expected[7][3][3] = {
        {},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 1}, {0, 0, 0}, {1, 0, 1}},
        {{1, 0, 1}, {0, 1, 0}, {1, 0, 1}},
        {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}},
    };
    for (int number = 1; number <= 6; ++number) {
        SDL_Surface* face = load(number);
        ASSERT_NE(face, nullptr);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(pip(face, c, r), expected[number][r][c]) << "face " << number << " at " << c << "," << r;
            }
        }
        // Byte 3 is the alpha of the top-left pixel, the one corner sampled.
        EXPECT_EQ(static_cast<const Uint8*>(face->pixels)[3], 0) << "corner of face " << number;
        SDL_FreeSurface(face);
    }
}

} // namespace
