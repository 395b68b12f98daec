/*
 * Ties component classes and some of their members to the names under which the engine's registry
 * knows them.
 */
#include "diag/DiagComponents.h"

#include "diag/DebugAOI.h"
#include "diag/PanWM.h"
#include "diag/Test.h"
#include "diag/transparency.h"
#include "diag/visibility.h"
#include "engine/ComponentRegistry.h"

namespace rb {

void RegisterDiagComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<DebugAOI>("DebugAOI");
    // The strings are keys of their own: renaming a class or member in C++ leaves them valid,
    // while changing a string cuts off data that uses the old one.
    ComponentRegistry::Register<PanWM>("PanWM").Field("degrees", &PanWM::degrees).Field("range", &PanWM::range);
    ComponentRegistry::Register<transparency>("transparency")
        .Field("cl1", &transparency::cl1)
        .Field("cl2", &transparency::cl2)
        .Field("cl3", &transparency::cl3)
        .Field("cl4", &transparency::cl4)
        .Field("cl5", &transparency::cl5);
    ComponentRegistry::Register<visibility>("visibility");
    ComponentRegistry::Register<Test>("Test");
}

} // namespace rb
