#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "game.pb.h"

namespace rb::engine {
class Button;
class Camera;
class GameObject;
class Text;
} // namespace rb::engine

namespace rb {

struct GridMapNode;

// The one button floating over the building of the node the local pawn stopped on: buy the house, the owner
// and rent of a house to pay, or the casino entrance. Hidden by the dice button and the casino, never destroyed.
class UIFloatButton : public engine::Behaviour {
public:
    static UIFloatButton* Instance() { return instance; }

    // Authored.
    engine::Button* floatBtn = nullptr;
    engine::Ref<engine::GameObject> curBtn;
    engine::Camera* gameCamera = nullptr;
    // From the building's position to the point the button sits on (authored).
    glm::vec3 offset{0.0f};
    engine::Ref<engine::GameObject> targetObj;
    const GridMapNode* mapNode = nullptr;
    std::optional<ptm::IntoNodeResp> nodeInfo;
    engine::Text* btnText = nullptr;

    void Awake() override;
    void OnDestroy() override;
    // Follows the building on screen while the camera moves.
    void FixedUpdate() override;

    void Show(const GridMapNode& node, const ptm::IntoNodeResp& data);
    void Hide();
    // After a successful purchase the button becomes the owner's label and does nothing when pressed.
    void UpdateMineHouseBtn(const ptm::BuyHouseResp& data);
    // The purchase: a confirmation, or one of the two boxes for too little money.
    void OnClickBtn();
    static std::string GetButtonName(const ptm::IntoNodeResp& data);
    std::string GetMsgContent() const;

    // Where the button stands so that it does not cover the local pawn, from the projected point `wanted`, the
    // button's half size and the pawn's feet and the top of its name on screen: beside the pawn, on the side
    // the building is, when it would cover it.
    static glm::vec2 ClearOfPawn(const glm::vec2& wanted, const glm::vec2& halfSize, const glm::vec2& feet,
                                 const glm::vec2& nameTop);

private:
    void SetButton(const ptm::IntoNodeResp& data);
    void SetCaption(const std::string& text);

    inline static UIFloatButton* instance = nullptr;
};

} // namespace rb
