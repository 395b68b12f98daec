#pragma once

#include "engine/Behaviour.h"

namespace rb::framework {

// Base of the behaviour on each UI group's object; the UI component tells it the group's depth. The client
// gives its own (registered with the engine's component registry) to order groups on screen.
class UIGroupHelperBase : public engine::Behaviour {
public:
    virtual void SetDepth(int depth) { m_Depth = depth; }
    int Depth() const { return m_Depth; }

private:
    int m_Depth = 0;
};

} // namespace rb::framework
