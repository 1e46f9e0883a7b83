/*
 * Reads and prints the per-layer cull distances and answers the camera's questions about aspect
 * and draw distance. WithinDrawDistance goes through CullDistance, which falls back to the far
 * plane, so a layer without a distance of its own needs no special case in callers.
 */
#include "platform/camera/Camera.hpp"

#include "platform/application/Application.hpp"
#include "platform/object/SceneObject.hpp"

#include <charconv>

namespace sneak {

bool FieldTraits<LayerDistances>::Load(LayerDistances& out, const nlohmann::json& j,
                                       LoadContext& ctx) {
    // Filled aside and copied out at the end, so a failure midway leaves `out` untouched. Layers
    // an object does not name stay 0.
    LayerDistances d{};
    if (j.is_array()) {
        if (j.size() != kLayerCount)
            return ctx.Fail("expected " + std::to_string(kLayerCount) + " distances, got " +
                            std::to_string(j.size()));
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = ctx.Push(i);
            if (!FieldTraits<float>::Load(d[i], j[i], ctx)) return false;
        }
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            auto s = ctx.Push(key);
            int layer = -1;
            auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
            // The whole key has to be a number: "11" passes, "11a" stops short of the end, and
            // "-1" parses but is out of range.
            if (ec != std::errc() || end != key.data() + key.size() || layer < 0 ||
                layer >= kLayerCount)
                return ctx.Fail("\"" + key + "\" is not a layer 0..31");
            if (!FieldTraits<float>::Load(d[size_t(layer)], value, ctx)) return false;
        }
    } else {
        return ctx.Fail("expected 32 distances or an object such as { \"11\": 35 }, got " +
                        JsonTypeName(j));
    }
    for (float v : d)
        if (v < 0) return ctx.Fail("a cull distance is not negative");
    out = d;
    return true;
}

void FieldTraits<LayerDistances>::Format(const LayerDistances& v, std::string& out) {
    out += '{';
    bool first = true;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0) {
            // Layers at 0 are left out, matching the object form that Load reads.
            out += (first ? "" : ", ") + std::to_string(i) + ": " + FormatFloat(v[i]);
            first = false;
        }
    out += '}';
}

float Camera::Aspect() const {
    if (aspect > 0) return aspect;
    const Application* app = Service<Application>();
    Vec2 screen = app ? app->ScreenSize() : Vec2{};
    // Without an application or with an empty screen the aspect is 1, which avoids a division by
    // zero.
    return screen.x > 0 && screen.y > 0 ? screen.x / screen.y : 1.0f;
}

float Camera::CullDistance(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return farClipPlane;
    float d = layerCullDistances[size_t(layer)];
    // A layer can shorten the view but not lengthen it: with the far plane at 1000, 35 gives 35,
    // while 0 and 2000 both give 1000.
    return d > 0 && d < farClipPlane ? d : farClipPlane;
}

bool Camera::WithinDrawDistance(const SceneObject& object) const {
    // Measured to the object's position, not its bounds, so a large object goes by its origin.
    return Distance(Object().Position(), object.Position()) <= CullDistance(object.layer);
}

} // namespace sneak
