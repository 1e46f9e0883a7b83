#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>

namespace sneak {

// walkable: floors and stairs, whose upward faces become the mesh; obstacle: walls and
// furniture, which cut it and are never walked on.
enum class NavArea { Walkable, Obstacle };

template <>
struct EnumNames<NavArea> {
    static constexpr std::array names = {"walkable", "obstacle"};
};

// Marks its object for the navigation mesh baked when the scene loads (the `navmesh`
// key of scene data: { "area": "walkable" }). The geometry is the object's Mesh, or
// its collider when it has no Mesh. Objects without the mark, doors among them, do
// not cut the mesh; neither does a marked object inactive in the scene data.
class NavMeshSource : public Component {
public:
    NavArea area = NavArea::Walkable;

    static void Reflect(TypeBuilder<NavMeshSource>& t) { t.Field("area", &NavMeshSource::area); }
};

} // namespace sneak
