#pragma once

#include <google/protobuf/message.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "net/GatewayFixture.h"

namespace rb {
class MessageBox;
class UIGame;
class UIMsgBox;
} // namespace rb

namespace rb::framework {
class SoundComponent;
} // namespace rb::framework

namespace rb::test {

// The shipped HUD form under a UI group on a portrait screen, beside the shipped message box service, for a
// player with fresh data: requests go out on a connected channel "main" and are recorded as they are sent,
// sounds play through a real sound component over the shipped clips, and events are delivered by the
// framework's event component. Time is the manual clock's.
class HudFixture : public GatewayFixture {
protected:
    struct SentMessage {
        int Id = 0;
        std::shared_ptr<google::protobuf::Message> Msg;
    };

    void SetUp() override;
    void TearDown() override;

    // The form as the game opens it, under its group's canvas.
    void OpenForm();
    // Queued as the dispatch of a received message does; delivered by the next frame.
    void Fire(int id, std::shared_ptr<google::protobuf::Message> message);
    // A client event, as the panels raise them.
    void FireEvent(int id, std::any userData);
    // Presses the object at this path below the form through the pointer, as the player does.
    void Click(const std::string& pathBelowForm);

    std::vector<int> SentIds() const;
    // The sound assets played so far, in order ("Assets/ProjectRes/Sounds/dice.wav").
    std::vector<std::string> Played() const;
    int PlayCount(const std::string& clip) const;
    // Whether the box shows exactly this text.
    bool BoxShows(const std::string& content) const;

    template <class T>
    std::shared_ptr<T> LastSent() const {
        for (auto it = m_Sent.rbegin(); it != m_Sent.rend(); ++it) {
            if (auto typed = std::dynamic_pointer_cast<T>(it->Msg)) {
                return typed;
            }
        }
        return nullptr;
    }

    std::vector<SentMessage> m_Sent;
    engine::GameObject* m_Form = nullptr;
    UIGame* m_Hud = nullptr;
    MessageBox* m_Boxes = nullptr;
    framework::SoundComponent* m_Sound = nullptr;
};

} // namespace rb::test
