#include "shell/PreAsset.h"

namespace rb {

void PreAsset::Awake() {
    Instance = this;
}

void PreAsset::OnDestroy() {
    // A newer scene's holder may already have taken over.
    if (Instance == this) {
        Instance = nullptr;
    }
}

} // namespace rb
