#include "world/PawnProperty.h"

namespace rb {

const PropertyFieldTable& PawnProperty::Fields() {
    static const PropertyFieldTable fields = {
        Field("Name", &PawnProperty::Name),       Field("State", &PawnProperty::State),
        Field("RoleID", &PawnProperty::RoleID),   Field("AdRewardTimes", &PawnProperty::AdRewardTimes),
        Field("Score", &PawnProperty::Score),     Field("LastAdRewardTime", &PawnProperty::LastAdRewardTime),
        Field("Money", &PawnProperty::Money),     Field("GridNode", &PawnProperty::GridNode),
        Field("StockID", &PawnProperty::StockID), Field("IsIntoNode", &PawnProperty::IsIntoNode),
    };
    return fields;
}

} // namespace rb
