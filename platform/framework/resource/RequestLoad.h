#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "framework/FrameworkRegistry.h"
#include "framework/TakeLoading.h"
#include "framework/resource/Asset.h"
#include "framework/resource/ResourceComponent.h"

namespace rb::framework {

// The asset load that the entity, UI-form and sound components share. A request waits in its component's
// table under its key while the resource component loads the asset, and comes back out to exactly one of
// Loaded and Failed. A request taken out of the table meanwhile (hidden, closed, stopped), or replaced there by
// a newer one (Current answers false for it), hears nothing.
template <class A, class Table>
struct RequestLoad {
    using Key = typename Table::key_type;
    using Request = typename Table::mapped_type;

    std::function<void(Request& request, std::shared_ptr<A> asset, float duration)> Loaded;
    std::function<void(Request& request, const std::string& error)> Failed;
    // The error when the loaded asset is not an A.
    std::string NotOfType;
    // The error when the load failed, from the asset name, the status's name and the loader's error.
    std::function<std::string(const std::string& assetName, const std::string& status, const std::string& error)>
        LoadFailure;
    std::function<bool(const Request& request)> Current = [](const Request&) { return true; };

    // Fails the request at once when there is no resource component to load with.
    void Start(Table& table, const Key& key, Request request, const std::string& assetName, int priority) const {
        auto* resources = FrameworkRegistry::Get<ResourceComponent>();
        if (!resources) {
            Failed(request, "There is no resource component.");
            return;
        }
        table.emplace(key, std::move(request));
        auto load = std::make_shared<RequestLoad>(*this);
        LoadAssetCallbacks callbacks;
        callbacks.Success = [load, &table, key](const std::string&, std::shared_ptr<Asset> asset, float duration,
                                                const std::any&) {
            std::optional<Request> taken = TakeLoading(table, key, load->Current);
            if (!taken) {
                return;
            }
            auto typed = std::dynamic_pointer_cast<A>(std::move(asset));
            if (!typed) {
                load->Failed(*taken, load->NotOfType);
                return;
            }
            load->Loaded(*taken, std::move(typed), duration);
        };
        callbacks.Failure = [load, &table, key](const std::string& name, LoadResourceStatus status,
                                                const std::string& error, const std::any&) {
            if (std::optional<Request> taken = TakeLoading(table, key, load->Current)) {
                load->Failed(*taken, load->LoadFailure(name, LoadResourceStatusName(status), error));
            }
        };
        resources->LoadAsset(assetName, std::move(callbacks), {}, priority);
    }
};

// A live copy of a loaded template under `parent`, and the logic `makeLogic` finds or adds on it; both null when
// either cannot be had (a copy without its logic is destroyed again).
template <class Logic, class MakeLogic>
std::pair<engine::GameObject*, Logic*> InstantiateWithLogic(const engine::GameObject* original,
                                                            engine::Transform* parent, MakeLogic makeLogic) {
    engine::GameObject* instance = engine::Object::Instantiate(original, parent);
    Logic* logic = instance ? makeLogic(*instance) : nullptr;
    if (!logic) {
        if (instance) {
            engine::Object::Destroy(instance);
        }
        return {nullptr, nullptr};
    }
    return {instance, logic};
}

} // namespace rb::framework
