/*
 * Installs one AfterLate hook on demand, and a single listener that outlives resets and forgets
 * the hook's handle, so the next Ensure installs it again.
 */
#include "engine/FxPhase.h"

#include "engine/Engine.h"
#include "engine/World.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Gui.h"
#include "engine/input/Input.h"
#include "engine/tween/Tweens.h"

namespace rb::engine {

namespace {

int g_Hook = 0;
bool g_bListening = false;

} // namespace

void FxPhase::Ensure() {
    if (!g_bListening) {
        g_bListening = true;
        World::AddResetListener([] {
            // The world dropped every hook before calling its listeners.
            g_Hook = 0;
            Tweens::Clear();
            Gui::Clear();
            AudioSource::ClearRequests();
            Input::Clear();
        });
    }
    // Zero means not installed, which relies on AddHook handing out nonzero handles.
    if (g_Hook == 0) {
        g_Hook = Engine::AddHook(FramePhase::AfterLate, [] {
            Gui::RunPass();
            Tweens::Update();
        });
    }
}

} // namespace rb::engine
