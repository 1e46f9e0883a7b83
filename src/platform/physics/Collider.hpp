#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>
#include <string>

namespace sneak {

class PhysicsWorld;
class RigidBody;
struct ColliderEntry;

// box: `size`; sphere: `radius`; capsule: `radius` and total `height` along local Y;
// mesh: the shape of the object's Mesh (a box for a box mesh, its triangles otherwise).
enum class ColliderShape { Box, Sphere, Capsule, Mesh };

template <>
struct EnumNames<ColliderShape> {
    static constexpr std::array names = {"box", "sphere", "capsule", "mesh"};
};

// A collision volume on its object (the `collider` key of scene data). It takes its
// object's layer and tag, moves with its object, and belongs to the rigid body on its
// object or nearest above it. A trigger reports overlaps and stops nothing.
//
// Setters apply at once, and so does a field written by name (a script's `set`, an
// animated field). Code writes through the setters: physics visits a collider only when
// it is told or its object moved, so a field written directly waits for that.
class Collider : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    bool isTrigger = false;
    Vec3 center; // offset from the object's origin, in local units (not for mesh)
    Vec3 size = Vec3::One();
    float radius = 0.5f;
    float height = 2.0f;

    const std::string& Tag() const;
    int Layer() const;
    // The body this collider moves with: on its object or the nearest above it; null
    // for a static collider.
    RigidBody* AttachedRigidBody() const;

    float Height() const { return height; }
    void SetHeight(float h);
    void SetRadius(float r);
    void SetSize(Vec3 s);
    void SetCenter(Vec3 c);
    void SetShape(ColliderShape s);
    void SetTrigger(bool trigger);

    void OnEnable() override;
    void OnDisable() override;
    void OnFieldWritten() override { Changed(); }

    static void Reflect(TypeBuilder<Collider>& t) {
        t.Field("shape", &Collider::shape)
            .Field("isTrigger", &Collider::isTrigger)
            .Field("center", &Collider::center)
            .Field("size", &Collider::size)
            .Field("radius", &Collider::radius)
            .Field("height", &Collider::height)
            .Op("SetHeight", &Collider::SetHeight)
            .Op("SetTrigger", &Collider::SetTrigger);
    }

private:
    friend class PhysicsWorld;
    void Changed();

    PhysicsWorld* world_ = nullptr;
    ColliderEntry* entry_ = nullptr;
};

} // namespace sneak
