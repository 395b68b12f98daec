// An EntityAOIS body as the gateway sends it, through the area-of-interest manager of a game scene: records
// are walked in wire order, pawns are shown from the shipped figure, and a few frames let them load and act.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "FuzzLog.h"
#include "board/GridMap.h"
#include "cmd.pb.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "login/PlayerData.h"
#include "net/EventArgs.h"
#include "app/ClientComponents.h"
#include "shell/GameEntry.h"
#include "wireOrder.pb.h"
#include "world/EntityAOIMgr.h"
#include "world/EntityIDMap.h"

namespace {

constexpr int kNodes = 8;
constexpr std::uint64_t kLocalPlayer = 1000;

// The game scene's share of the framework, as the game procedure finds it.
void BuildScene() {
    rb::engine::Engine::Reset();
    rb::framework::FrameworkRegistry::Clear();
    rb::GameEntry::ClearProperties();
    auto* framework = rb::engine::GameObject::Create("Framework");
    rb::GameEntry::Base = framework->AddComponent<rb::framework::BaseComponent>();
    rb::GameEntry::Event = framework->AddComponent<rb::framework::EventComponent>();
    rb::GameEntry::Resource = framework->AddComponent<rb::framework::ResourceComponent>();
    rb::GameEntry::Entity = framework->AddComponent<rb::framework::EntityComponent>();
    rb::GameEntry::Entity->AddEntityGroup(rb::EntityAOIMgr::PawnEntityGroup, 60, 60, 60, 1);
    rb::engine::GameObject* board = rb::engine::GameObject::Create("GridMap");
    for (int i = 0; i < kNodes; ++i) {
        auto* node = rb::engine::GameObject::Create(std::string(rb::GridMap::itemName) + "-" + std::to_string(i),
                                                    board->GetTransform());
        node->GetTransform()->SetPosition({i + 0.5f, 0.0f, 0.5f});
    }
    board->AddComponent<rb::GridMap>();
    rb::EntityIDMap::Init();
    rb::PlayerData::InitData();
    rb::PlayerData::Instance()->EntityId = kLocalPlayer;
}

void TearDownScene() {
    rb::GameEntry::ClearProperties();
    rb::framework::FrameworkRegistry::Clear();
    rb::engine::Engine::Reset();
    rb::EntityIDMap::Clear();
    rb::PlayerData::SetInstance(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    rb::engine::Engine::Reset();
    rb::RegisterClientComponents();
    const auto data = std::filesystem::temp_directory_path() / ("rb-fuzz-aoi-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    rb::engine::Application::SetPersistentDataPath(data.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto records = std::make_shared<ptm::wire::EntityAOISInOrder>();
    if (!records->ParseFromArray(data, static_cast<int>(size))) {
        return 0; // the channel drops a body that does not decode before anyone sees it
    }
    BuildScene();
    {
        rb::EntityAOIMgr manager;
        rb::engine::Engine::RunFrames(1);
        std::shared_ptr<google::protobuf::Message> message = records;
        rb::GameEntry::Event->Fire(nullptr, std::make_shared<rb::EventArgs>(ptm::Cmd_EntityAOIS, std::any(message)));
        rb::engine::Engine::RunFrames(3);
        manager.Destroy();
    }
    TearDownScene();
    return 0;
}
