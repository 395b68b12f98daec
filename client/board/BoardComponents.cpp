#include "board/BoardComponents.h"

#include "board/Build.h"
#include "board/GridMap.h"
#include "board/HouseOwners.h"
#include "board/MapNode.h"
#include "board/UIFloatButton.h"
#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace rb {

namespace {

// The fields are MapNode's; naming their types lets a subclass register them as its own.
template <class T>
void RegisterMarker(const std::string& name) {
    engine::ComponentRegistry::Register<T>(name)
        .template Field<float>("Price", &T::Price)
        .template Field<float>("Rent", &T::Rent)
        .template Field<ptm::EMapNode>("Type", &T::Type)
        .template Field<std::vector<ptm::ENodeEvent>>("Events", &T::Events)
        .template Field<std::int32_t>("Time1", &T::Time1)
        .template Field<std::int32_t>("Time2", &T::Time2)
        .template Field<float>("Money1", &T::Money1)
        .template Field<float>("Money2", &T::Money2)
        .template Field<bool>("NeedSyncStatus", &T::NeedSyncStatus);
}

} // namespace

void RegisterBoardComponents() {
    engine::ComponentRegistry::Register<GridMap>("GridMap");
    engine::ComponentRegistry::Register<HouseOwners>("HouseOwners");
    RegisterMarker<MapNode>("MapNode");
    RegisterMarker<Build>("Build");
    engine::ComponentRegistry::Register<UIFloatButton>("UIFloatButton")
        .Field("floatBtn", &UIFloatButton::floatBtn)
        .Field("offset", &UIFloatButton::offset);
}

} // namespace rb
