/*
 * Draws two labelled sliders and a note in each GUI pass and writes the slider values straight
 * back to the static density and darkness, which visibility::Update compares with its own copies
 * to notice a change.
 */
#include "diag/transparency.h"

#include "engine/input/Gui.h"

namespace rb {

void transparency::OnGUI() {
    engine::Gui::Label({300.0f, 25.0f, 200.0f, 20.0f}, "Clouds Density:");
    density = engine::Gui::HorizontalSlider({300.0f, 45.0f, 130.0f, 20.0f}, density, 0.5f, 1.5f);
    engine::Gui::Label({600.0f, 25.0f, 200.0f, 20.0f}, "Clouds Darkness:");
    darkness = engine::Gui::HorizontalSlider({600.0f, 45.0f, 130.0f, 20.0f}, darkness, 0.0f, 0.4f);
    engine::Gui::Label({760.0f, 25.0f, 200.0f, 80.0f},
                       "It takes time to reduce cloudes density (old particle have to die). Due to the particle "
                       "based system, total number of unique clouds is unlimited");
}

} // namespace rb
