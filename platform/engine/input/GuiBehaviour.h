#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {

// A behaviour that draws immediate-mode GUI controls (Gui::Label, Gui::Button, ...) from OnGUI, called once
// a frame while it is active and enabled.
class GuiBehaviour : public Behaviour {
public:
    GuiBehaviour();
    GuiBehaviour(const GuiBehaviour& other);
    GuiBehaviour& operator=(const GuiBehaviour&) { return *this; }
    ~GuiBehaviour() override;

    // How many exist, so a frame without any skips the GUI pass's walk over the scene.
    static int Count();

    virtual void OnGUI() {}
};

} // namespace rb::engine
