#pragma once

namespace rb {

// Puts the development aids (the AOI view, the cloud controls) over the game: whenever the game scene is
// loaded, the scene "Diagnostics" is loaded beside it, and it leaves with it. For developers only: the command line
// turns it on.
class DiagnosticsScene {
public:
    static constexpr const char* GameSceneAsset = "Assets/Scenes/Main.stage";
    static constexpr const char* SceneAsset = "Assets/Scenes/Diagnostics.stage";

    // Until the engine is reset.
    static void Attach();
};

} // namespace rb
