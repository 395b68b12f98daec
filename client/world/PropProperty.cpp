#include "world/PropProperty.h"

namespace rb {

const PropertyFieldTable& PropProperty::Fields() {
    static const PropertyFieldTable fields = {
        Field("PropID", &PropProperty::PropID),
    };
    return fields;
}

} // namespace rb
