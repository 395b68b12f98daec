/*
 * Maps the blob name "PropID" to its member, the only field here.
 */
#include "world/PropProperty.h"

namespace rb {

const PropertyFieldTable& PropProperty::Fields() {
    static const PropertyFieldTable fields = {
        Field<&PropProperty::PropID>("PropID"),
    };
    return fields;
}

} // namespace rb
