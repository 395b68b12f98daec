#pragma once

#include <array>
#include <string>

#include "engine/input/GuiBehaviour.h"

namespace rb {

// On each cloud ("cloud1" ... "cloud6"): a button that selects it as the one cloud shown, and the density and
// darkness of the cloud controls applied to its particles.
// NOLINTNEXTLINE(readability-identifier-naming): named as the scenes author it
class visibility : public engine::GuiBehaviour {
public:
    // Button labels of clouds 1 to 6: "x" marks the one shown.
    inline static std::string act1 = "1";
    inline static std::string act2 = "2";
    inline static std::string act3 = "3";
    inline static std::string act4 = "4";
    inline static std::string act5 = "x";
    inline static std::string act6 = "6";
    // A cloud's particle emission rate at full density.
    inline static float rate = 0.0f;

    float drk = 0.0f;
    float tr = 0.0f;

    void Start() override;
    void OnGUI() override;
    void Update() override;

    // The label of cloud k (1 to 6).
    static std::string& Label(int k);

private:
    // k for an object named "cloud<k>", otherwise 0.
    int CloudNumber() const;
};

} // namespace rb
