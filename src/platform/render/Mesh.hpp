#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Model.hpp"

#include <array>
#include <string>

namespace sneak {

enum class MeshShape { Box, Sphere, Capsule, Cylinder };

template <>
struct EnumNames<MeshShape> {
    static constexpr std::array names = {"box", "sphere", "capsule", "cylinder"};
};

// The visible shape of an object (the `mesh` key of scene data): a primitive of the
// given size, centred on the object, in local units. Colliders and the navigation mesh
// bake from it as well.
class Mesh : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size =
        Vec3::One(); // box extents; sphere, capsule and cylinder use x as diameter, y as height
    Vec3 center;     // offset from the object's origin
    Vec3 color{0.8f, 0.8f, 0.8f};
    bool visible = true;
    bool castShadows = true;
    Material material;            // this renderer's own
    const Model* model = nullptr; // drawn instead of the primitive, stretched to `size`

    static void Reflect(TypeBuilder<Mesh>& t) {
        t.Field("shape", &Mesh::shape)
            .Field("size", &Mesh::size)
            .Field("center", &Mesh::center)
            .Field("color", &Mesh::color)
            .Field("visible", &Mesh::visible)
            .Field("material", &Mesh::material)
            .Field("castShadows", &Mesh::castShadows)
            .Field("model", &Mesh::model);
    }
};

} // namespace sneak
