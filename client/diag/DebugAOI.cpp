#include "diag/DebugAOI.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StageLoader.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "game.pb.h"
#include "net/ClientAPI.h"

namespace rb {

void DebugAOI::Awake() {
    if (std::optional<std::string> text = engine::Resources::LoadText(RangeTemplateName)) {
        rangeTemplate = engine::StageLoader::TemplateFromText(*text, RangeTemplateName);
    }
    eventHelper.On(ptm::Cmd_DebugAOIResp, this, &DebugAOI::OnDebugAOIResp);
    debugRoot = engine::GameObject::Create("DebugRoot")->GetTransform();
}

void DebugAOI::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::A)) {
        ClientAPI::Instance().RequestDebugAOIData();
    } else if (engine::Input::GetKeyDown(engine::KeyCode::B)) {
        ClientAPI::Instance().RequestDebugCmd("PlayerTower");
    }
}

void DebugAOI::OnDestroy() {
    // The subscribed handler captures this, so it must not outlive the component.
    eventHelper.Destroy();
    if (rangeTemplate != nullptr) {
        engine::Object::Destroy(rangeTemplate);
        rangeTemplate = nullptr;
    }
}

void DebugAOI::OnDebugAOIResp(const ptm::DebugAOIResp& resp) {
    if (!debugRoot) {
        return;
    }
    for (engine::Transform* child : debugRoot->Children()) {
        engine::Object::Destroy(child->GetGameObject());
    }
    DrawRect(resp.width(), resp.hegith(), 0.0f, 0.0f, engine::Color{1.0f, 0.92f, 0.016f, 1.0f});
    const float cell = resp.aoidist();
    for (int i = 0; i < resp.gridheightnum(); ++i) {
        for (int j = 0; j < resp.gridwidthnum(); ++j) {
            // Column j runs along x and row i along y. With a cell of 10, column 2 of row 1 starts
            // at (20, 10) and is 9.9 wide; the missing 0.1 leaves a gap that keeps neighbours
            // apart.
            DrawRect(cell - 0.1f, cell - 0.1f, cell * static_cast<float>(j), cell * static_cast<float>(i),
                     engine::Color{0.0f, 1.0f, 0.0f, 1.0f});
        }
    }
}

void DebugAOI::DrawRect(float width, float height, float x, float y, const engine::Color& color) {
    if (rangeTemplate == nullptr) {
        engine::Log::Error("DebugAOI: no rectangle template " + std::string(RangeTemplateName));
        return;
    }
    engine::GameObject* rect = engine::Object::Instantiate(rangeTemplate, debugRoot.Get());
    engine::Transform* transform = rect->GetTransform();
    // Callers pass the lower corner while the transform takes the middle, hence the half sizes.
    // The scale equals the size only for a template one unit wide and high.
    transform->SetPosition({x + width / 2.0f, y + height / 2.0f, 0.0f});
    transform->SetLocalScale({width, height, 0.0f});
    if (auto* sprite = rect->GetComponent<engine::SpriteRenderer>()) {
        // The caller's alpha is replaced, so the game stays visible through the rectangles.
        sprite->SetColor(engine::Color{color.r, color.g, color.b, 0.2f});
    }
}

} // namespace rb
