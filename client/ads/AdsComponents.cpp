/*
 * Makes MonetizatioUtility known to the component registry under its own class name.
 */
#include "ads/AdsComponents.h"

#include "ads/MonetizatioUtility.h"
#include "engine/ComponentRegistry.h"

namespace rb {

void RegisterAdsComponents() {
    engine::ComponentRegistry::Register<MonetizatioUtility>("MonetizatioUtility");
}

} // namespace rb
