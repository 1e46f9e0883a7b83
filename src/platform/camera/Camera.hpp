#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>

namespace sneak {

inline constexpr int kLayerCount = 32;
using LayerDistances = std::array<float, kLayerCount>;

// Per-layer distances: a list of 32 numbers, or an object of the layers that differ
// from 0, such as { "11": 35 }.
template <>
struct FieldTraits<LayerDistances> {
    static const char* Kind() { return "layer distances"; }
    static bool Load(LayerDistances& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const LayerDistances& v, std::string& out);
};

// The rendering camera: what the client draws from, at this object's pose.
class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000;
    float aspect = 0; // width / height; 0 follows the screen
    // Objects on a layer are drawn up to that layer's distance from the camera; 0 means
    // the far plane.
    LayerDistances layerCullDistances{};

    // Width over height: the set aspect, else the application's screen size (the
    // window's on the desktop, a setting headless).
    float Aspect() const;
    void SetAspect(float value) { aspect = value; }
    void ResetAspect() { aspect = 0; }

    void SetLayerCullDistances(const LayerDistances& d) { layerCullDistances = d; }
    // The distance up to which objects on `layer` are drawn.
    float CullDistance(int layer) const;
    // True when `object` is near enough to be drawn (its layer's distance, measured
    // from this camera to the object's position).
    bool WithinDrawDistance(const SceneObject& object) const;

    static void Reflect(TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("aspect", &Camera::aspect)
            .Field("layerCullDistances", &Camera::layerCullDistances);
        t.Op("SetAspect", &Camera::SetAspect).Op("ResetAspect", &Camera::ResetAspect);
    }
};

} // namespace sneak
