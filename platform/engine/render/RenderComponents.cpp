/*
 * Binds JSON keys to the render components, so that authored data can configure them by type name.
 * Plain members are bound directly with Field, while values that live in the material or need
 * checking go through Setter lambdas. The renderer types share one set of setters and then add
 * their own key. A setter returns false for a value of the wrong kind and changes nothing in that
 * case.
 */
#include "engine/render/RenderComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace rb::engine {

namespace {

using nlohmann::json;

// T must offer GetMaterial and SetSortingOrder. This helper is not a friend of the renderers, so
// it works through their public methods only.
template <class T>
void RegisterRendererFields(ComponentRegistry::Builder<T>& builder) {
    builder
        .Setter("Color",
                [](T& r, const json& v) {
                    // Reads into a local first, so a value that cannot be read leaves the
                    // material's colour as it was.
                    Color color;
                    if (!ComponentRegistry::ReadValue(color, v, nullptr)) {
                        return false;
                    }
                    r.GetMaterial()->SetColor(color);
                    return true;
                })
        .Setter("MainTex",
                [](T& r, const json& v) {
                    if (!v.is_string()) {
                        return false;
                    }
                    r.GetMaterial()->SetTexture(Material::MainTexture, v.get<std::string>());
                    return true;
                })
        .Setter("Material",
                [](T& r, const json& v) {
                    if (!v.is_string()) {
                        return false;
                    }
                    r.GetMaterial()->SetName(v.get<std::string>());
                    return true;
                })
        .Setter("SortingOrder", [](T& r, const json& v) {
            // Refuses fractions: 2 is accepted, while 2.5 and "2" are not.
            if (!v.is_number_integer()) {
                return false;
            }
            r.SetSortingOrder(v.get<int>());
            return true;
        });
}

} // namespace

// The component classes name this function as a friend so that it can take the addresses of
// private members; renaming it or moving it to another namespace breaks that access.
void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera")
        .Field("FieldOfView", &Camera::m_FieldOfView)
        .Field("NearClip", &Camera::m_Near)
        .Field("FarClip", &Camera::m_Far)
        .Field("Orthographic", &Camera::m_bOrthographic)
        .Field("OrthographicSize", &Camera::m_OrthographicSize)
        .Field("Depth", &Camera::m_Depth)
        .Field("BackgroundColor", &Camera::m_Background);

    auto primitive = ComponentRegistry::Register<PrimitiveRenderer>("PrimitiveRenderer");
    RegisterRendererFields(primitive);
    primitive.Setter("Shape", [](PrimitiveRenderer& r, const json& v) {
        // Has no value until ParseShape succeeds. The string check must come first, because
        // get<std::string> throws on other JSON types.
        PrimitiveShape shape;
        if (!v.is_string() || !PrimitiveRenderer::ParseShape(v.get<std::string>(), shape)) {
            return false;
        }
        r.SetShape(shape);
        return true;
    });
    auto mesh = ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    RegisterRendererFields(mesh);
    mesh.Field("Mesh", static_cast<std::string MeshRenderer::*>(&MeshRenderer::m_Mesh));
    auto skinned = ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterRendererFields(skinned);
    // The member belongs to the base class, so its pointer is converted to one of the derived
    // type, matching the type this builder registers.
    skinned.Field("Mesh", static_cast<std::string SkinnedMeshRenderer::*>(&MeshRenderer::m_Mesh));
    auto sprite = ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    RegisterRendererFields(sprite);
    sprite.Field("Sprite", &SpriteRenderer::m_Sprite);

    ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("Duration", &ParticleSystem::m_Duration)
        .Field("Looping", &ParticleSystem::m_bLooping)
        .Field("PlayOnAwake", &ParticleSystem::m_bPlayOnAwake)
        .Field("EmissionRate", &ParticleSystem::m_EmissionRate)
        .Field("StartLifetime", &ParticleSystem::m_StartLifetime)
        .Field("StartSpeed", &ParticleSystem::m_StartSpeed)
        .Field("StartSize", &ParticleSystem::m_StartSize)
        .Field("StartColor", &ParticleSystem::m_StartColor)
        .Field("MaxParticles", &ParticleSystem::m_MaxParticles);
}

} // namespace rb::engine
