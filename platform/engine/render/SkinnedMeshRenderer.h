#pragma once

#include "engine/render/MeshRenderer.h"

namespace rb::engine {

// An animated (skinned) model; drawn like a mesh.
class SkinnedMeshRenderer : public MeshRenderer {};

} // namespace rb::engine
