#pragma once

#include <glm/vec2.hpp>

#include <vector>

namespace rb::engine {

class Behaviour;
class Canvas;
class GameObject;
class Graphic;

// The canvases of the live scenes as a whole: their drawing order, the pointer hit test and the layout pass.
class UISystem {
public:
    // Every drawn graphic, back to front: by the sorting order of its canvas, then by hierarchy order
    // (a later sibling, or a child, draws over). World-space canvases are included; the front-end projects
    // their corners.
    static std::vector<Graphic*> DrawOrder();

    // The raycast targets of screen-space canvases with a raycaster under a screen point, topmost first.
    // Graphics under a canvas group that blocks no raycasts are left out; nothing is hit where the immediate-mode
    // GUI's last pass drew a control (Gui::Covers).
    static std::vector<Graphic*> RaycastAll(const glm::vec2& screenPoint);
    // The topmost one's object, or null.
    static GameObject* Raycast(const glm::vec2& screenPoint);

    // Fits every live root screen-space canvas to the screen.
    static void FitScreenCanvases();

    // Runs the content size fitters and every active layout group whose inputs changed, parents first.
    static void UpdateLayouts();
    // Layout groups and fitters enter the layout pass while enabled and leave it when disabled or deleted, so
    // the pass visits them alone instead of every object of the scenes.
    static void AddToLayoutPass(Behaviour* element);
    static void RemoveFromLayoutPass(Behaviour* element);

    // Hooks the layout pass into the frame; done by canvases and the event system on first use and again
    // after each Engine::Reset.
    static void EnsureInstalled();
};

} // namespace rb::engine
