#pragma once

#include "engine/Behaviour.h"
#include "game.pb.h"

namespace rb::engine {
class Animator;
class Button;
class GameObject;
class Image;
class Text;
} // namespace rb::engine

namespace rb {

// The casino node's panel: the player stakes on big (4 to 6) or small (1 to 3), starts, watches the die roll
// and sees the face the server threw. The server decides the outcome and the money.
class UICasino : public engine::Behaviour {
public:
    static constexpr int StakeStep = 1000;
    static constexpr const char* BetTimer = "DelayDiceRequset";
    static constexpr float BetDelay = 3.0f;

    // Set in the form.
    engine::GameObject* root = nullptr;
    engine::Text* count1 = nullptr;
    engine::Text* count2 = nullptr;
    engine::Button* btn1 = nullptr;
    engine::Button* btn2 = nullptr;
    engine::Button* startBtn = nullptr;
    engine::Animator* ani = nullptr;
    engine::Image* diceImg = nullptr;
    engine::Button* closeBtn = nullptr;
    // The outcome in words, shown with the face; the amount rises over the pawn with its money.
    engine::Text* resultLab = nullptr;
    // Stakes may still change: from opening until the throw is started.
    bool canStart = false;

    // Binds the buttons and offers the panel to the message box service, which opens it for the node button.
    void Awake() override;
    void OnDestroy() override;

    void Show();
    void Hide();
    void OnClickBtn1();
    void OnClickBtn2();
    void OnClickStart();
    void DelayDiceRequset();
    void OnBetResp(const ptm::BetResp& data);

private:
    void Raise(engine::Text* stake, engine::Text* other);
};

} // namespace rb
