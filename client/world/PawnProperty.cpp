/*
 * Ties each name in a property blob to the PawnProperty member it fills, for UpdateData to hand to
 * the base class.
 */
#include "world/PawnProperty.h"

namespace rb {

const PropertyFieldTable& PawnProperty::Fields() {
    // Built on the first call and shared by every PawnProperty, since it names members and holds
    // no values.
    static const PropertyFieldTable fields = {
        Field<&PawnProperty::Name>("Name"),       Field<&PawnProperty::State>("State"),
        Field<&PawnProperty::RoleID>("RoleID"),   Field<&PawnProperty::AdRewardTimes>("AdRewardTimes"),
        Field<&PawnProperty::Score>("Score"),     Field<&PawnProperty::LastAdRewardTime>("LastAdRewardTime"),
        Field<&PawnProperty::Money>("Money"),     Field<&PawnProperty::GridNode>("GridNode"),
        Field<&PawnProperty::StockID>("StockID"), Field<&PawnProperty::IsIntoNode>("IsIntoNode"),
    };
    return fields;
}

} // namespace rb
