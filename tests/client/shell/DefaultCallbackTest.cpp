/*
 * Calls the load callbacks directly with a hand-built 64 by 32 texture, so no resource loading
 * takes part. The user data argument carries the target, an Image for a sprite or a Material for
 * the main texture, and the checks read the outcome back from that target or from the captured
 * log.
 */
#include "shell/DefaultCallback.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"

using rb::DefaultCallback;
using namespace rb::engine;

namespace {

TEST(DefaultCallbackTest, ATextureBecomesTheWholeSpriteOrTheMainTextureAndFailuresAreOnlyLogged) {
    Engine::Reset();
    auto texture = std::make_shared<rb::framework::TextureAsset>();
    texture->Width = 64;
    texture->Height = 32;
    const std::string name = "Assets/ProjectRes/UI/Texture/Coin.png";

    auto* image = GameObject::Create("Icon")->AddComponent<Image>();
    DefaultCallback::SpriteCallbacks().Success(name, texture, 0.1f, image);
    const auto& sprite = image->OverrideSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetRect().Min(), glm::vec2(0, 0));
    EXPECT_EQ(sprite->GetRect().Size(), glm::vec2(64, 32));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->GetTexture()->Name(), name);

    Material material("Board");
    DefaultCallback::MainTexCallbacks().Success(name, texture, 0.1f, &material);
    EXPECT_EQ(material.GetTexture("_MainTex"), name);

    LogCapture log;
    DefaultCallback::SpriteCallbacks().Failure(name, rb::framework::LoadResourceStatus::NotExist, "no such file", {});
    EXPECT_TRUE(log.Contains(LogLevel::Error, name + " : no such file"));
    // A load whose user data is not its target is logged, not a crash.
    DefaultCallback::OnLoadAndSetSprite(name, texture, 0.1f, std::string("not an image"));
    // One error from the failure callback and one from the mismatched user data, 1 + 1 = 2; the
    // capture begins after the two successful loads.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
    Engine::Reset();
}

} // namespace
