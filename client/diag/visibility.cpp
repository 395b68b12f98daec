/*
 * Shows one of six clouds at a time and applies the shared slider values to its particles. The
 * static labels are the selection state the clouds share: a click in OnGUI rewrites all six, and
 * each cloud's Update reads its own. An object with another name gets no button and is not
 * switched on or off, but still follows the sliders.
 */
#include "diag/visibility.h"

#include "diag/transparency.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/input/Gui.h"
#include "engine/render/ParticleSystem.h"

namespace rb {

std::string& visibility::Label(int k) {
    static const std::array<std::string*, 6> labels = {&act1, &act2, &act3, &act4, &act5, &act6};
    // Cloud k is at index k - 1; a k outside 1 to 6 makes at() throw.
    return *labels.at(static_cast<size_t>(k - 1));
}

int visibility::CloudNumber() const {
    const std::string& name = GetGameObject()->Name();
    if (name.size() == 6 && name.rfind("cloud", 0) == 0 && name[5] >= '1' && name[5] <= '6') {
        return name[5] - '0';
    }
    return 0;
}

void visibility::Start() {
    if (auto* particles = GetComponent<engine::ParticleSystem>()) {
        rate = particles->EmissionRate();
    }
}

void visibility::OnGUI() {
    const int k = CloudNumber();
    if (k == 0) {
        return;
    }
    if (engine::Gui::Button({30.0f * static_cast<float>(k), 30.0f, 20.0f, 20.0f}, Label(k))) {
        for (int other = 1; other <= 6; ++other) {
            Label(other) = other == k ? "x" : std::to_string(other);
        }
    }
}

void visibility::Update() {
    auto* particles = GetComponent<engine::ParticleSystem>();
    if (particles == nullptr) {
        return;
    }
    // tr starts at 0, below the slider's range, so the first Update applies the density.
    if (transparency::density != tr) {
        tr = transparency::density;
        particles->SetEmissionRate(rate * tr);
        engine::Log::Info(GetGameObject()->Name() + " density " + std::to_string(tr));
    }
    // Both values start at 0, so the particles keep their own start colour until the darkness
    // changes.
    if (transparency::darkness != drk) {
        drk = transparency::darkness;
        // Our particles carry no material of their own: their start colour is the tint.
        const engine::Color tint = particles->StartColor();
        particles->SetStartColor({1.0f - drk, 1.0f - drk, 1.0f - drk, tint.a});
        engine::Log::Info(GetGameObject()->Name() + " darkness " + std::to_string(drk));
    }
    const int k = CloudNumber();
    if (k != 0) {
        // Shown only while its label is the selection mark.
        particles->SetEnabled(Label(k) != std::to_string(k));
    }
}

} // namespace rb
