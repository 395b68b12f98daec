#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <vector>

#include "support/LoopbackPeer.h"
#include "world/WorldFixture.h"

namespace rb::engine {
class Camera;
class GameObject;
} // namespace rb::engine

namespace rb {
class MessageBox;
class UIFloatButton;
class UIMsgBox;
} // namespace rb

namespace rb::test {

// The world of WorldFixture with what the turn needs around it: the shipped message boxes, the node action
// button on a screen canvas, the game camera looking down on the board, and channel "main" connected to a
// loopback gateway that records every request.
class BoardFixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A building at the position, as the node's marker object.
    static engine::GameObject* MakeBuilding(const glm::vec3& position);
    // A server message, delivered to the subscribers at the next frame as the channel delivers it.
    static void Deliver(int id, std::shared_ptr<google::protobuf::Message> msg);
    // The requests sent so far with this id, decoded.
    template <class T>
    std::vector<T> Sent(int id) {
        std::vector<T> found;
        for (const std::string& body : SentBodies(id)) {
            T msg;
            msg.ParseFromString(body);
            found.push_back(msg);
        }
        return found;
    }
    // Waits until `count` requests with the id have arrived at the gateway.
    bool AwaitSent(int id, std::size_t count);
    std::vector<std::string> SentBodies(int id);

    bool BoxShown() const;
    std::string BoxText() const;
    bool ClickOk();
    bool ClickClose();

    MessageBox* m_Boxes = nullptr;
    UIMsgBox* m_Box = nullptr;
    UIFloatButton* m_Button = nullptr;
    engine::Camera* m_Camera = nullptr;
    std::unique_ptr<LoopbackPeer> m_Peer;
};

} // namespace rb::test
