/*
 * Turns a collider's settings into a Bullet shape, and into a collision object for a collider that
 * needs its own. KeyOf copies the settings that matter into a key, and MakeShape builds the shape
 * from that key alone. Boxes, spheres and capsules come from a use-counted table shared between
 * colliders, while hulls, triangle meshes and empty shapes belong to the entry. RebuildOwn runs
 * the whole path: detach the old object, make the shape, then place and add a new object.
 */
#include "platform/physics/PhysicsInternal.hpp"

#include "platform/log/Log.hpp"

namespace sneak {

// Collision shapes and the collision objects of colliders that are no body's shape.

ShapeKey PhysicsWorld::Impl::KeyOf(const ColliderEntry& e, bool convex) const {
    const Collider& c = *e.collider;
    // Settings the chosen shape does not use stay at their defaults, so changing a sphere's
    // height, for instance, leaves its key the same.
    ShapeKey k;
    k.shape = c.shape;
    k.trigger = c.isTrigger;
    k.convex = convex;
    k.scale = c.Object().LossyScale();
    switch (c.shape) {
    case ColliderShape::Box:
        k.size = c.size;
        k.center = c.center;
        break;
    case ColliderShape::Sphere:
        k.radius = c.radius;
        k.center = c.center;
        break;
    case ColliderShape::Capsule:
        k.radius = c.radius;
        k.height = c.height;
        k.center = c.center;
        break;
    case ColliderShape::Mesh:
        // Without a Mesh, hasMesh keeps its default, and MakeShape falls back to an empty shape.
        if (const Mesh* m = c.Object().GetComponent<Mesh>()) {
            k.hasMesh = true;
            k.meshShape = m->shape;
            k.meshSize = m->size;
            k.meshCenter = m->center;
        }
        break;
    }
    return k;
}

// Finds or builds the shape for these dimensions and counts this entry as a user. The entry keeps
// the address of the table's element, so elements must stay put while they have users.
void PhysicsWorld::Impl::SharePrimitive(ColliderEntry& e, const SharedShapeKey& k) {
    SharedShape& s = sharedShapes[k];
    if (!s.shape) {
        s.key = k;
        switch (k.type) {
        case BOX_SHAPE_PROXYTYPE: {
            auto box = std::make_unique<btBoxShape>(btVector3(k.a, k.b, k.c));
            // The margin is at most half the smallest half extent, so it cannot swallow a thin
            // box: a half extent of 0.02 gives 0.01, while 0.5 gives the usual 0.04.
            box->setMargin(std::min(0.04f, std::min({k.a, k.b, k.c}) * 0.5f));
            s.shape = std::move(box);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            s.shape = std::make_unique<btSphereShape>(k.a);
            break;
        default:
            s.shape = std::make_unique<btCapsuleShape>(k.a, k.b);
            break;
        }
    }
    ++s.users;
    e.shared = &s;
    e.shape = s.shape.get();
}

void PhysicsWorld::Impl::ShareBox(ColliderEntry& e, Vec3 half) {
    // The floor keeps a flat or zero-sized box from having a zero half extent.
    SharePrimitive(e, {BOX_SHAPE_PROXYTYPE, std::max(half.x, 1e-4f), std::max(half.y, 1e-4f),
                       std::max(half.z, 1e-4f)});
}

// Accepts null, for an entry that had no shared shape. The last user to leave destroys the shape,
// so nothing in the world may still point at it by then.
void PhysicsWorld::Impl::ReleaseShape(SharedShape* s) {
    if (s && --s->users == 0) sharedShapes.erase(s->key);
}

void PhysicsWorld::Impl::MakeShape(ColliderEntry& e, bool convex) {
    ShapeKey k = KeyOf(e, convex);
    e.key = k;
    e.trigger = k.trigger;
    // Released once the new shape is taken, so a rebuild to the same size keeps it.
    SharedShape* before = e.shared;
    e.shared = nullptr;
    e.shape = nullptr;
    e.ownShape.reset();
    e.meshArray.reset();
    e.meshVerts.clear();
    e.meshIndices.clear();
    // Extents use the absolute scale, but the offset keeps the sign, so a mirrored object moves
    // its collider to the other side without a negative size.
    Vec3 s = Abs(k.scale);
    e.offset = Mul(k.center, k.scale);
    switch (k.shape) {
    case ColliderShape::Box:
        ShareBox(e, Abs(Mul(k.size, s)) * 0.5f);
        break;
    case ColliderShape::Sphere:
        // The largest axis wins, since a sphere cannot stretch: radius 0.5 under scale (1, 3, 2)
        // becomes 1.5.
        SharePrimitive(e, {SPHERE_SHAPE_PROXYTYPE,
                           std::max(std::fabs(k.radius) * std::max({s.x, s.y, s.z}), 1e-4f)});
        break;
    case ColliderShape::Capsule: {
        float r = std::max(std::fabs(k.radius) * std::max(s.x, s.z), 1e-4f);
        float h = std::fabs(k.height) * s.y;
        // Bullet takes the length between the cap centres, not the full height. Height 2 with
        // radius 0.5 gives 1, and a height below the diameter gives 0, which leaves a sphere.
        SharePrimitive(e, {CAPSULE_SHAPE_PROXYTYPE, r, std::max(h - 2 * r, 0.0f)});
        break;
    }
    case ColliderShape::Mesh:
        if (!k.hasMesh) {
            // The flag keeps repeated rebuilds from logging the same error again.
            if (!e.warnedNoMesh)
                Log::Error("mesh collider on \"" + e.collider->Object().Path() +
                           "\" has no Mesh to take its shape from");
            e.warnedNoMesh = true;
            e.ownShape = std::make_unique<btEmptyShape>();
            break;
        }
        e.offset = Mul(k.meshCenter, k.scale);
        if (k.meshShape == MeshShape::Box) {
            ShareBox(e, Abs(Mul(k.meshSize, s)) * 0.5f);
            break;
        }
        MakeMeshShape(e, k, convex);
        break;
    }
    // Shared primitives have set the shape already; what is left here is a shape owned by the
    // entry.
    if (!e.shape) e.shape = e.ownShape.get();
    ReleaseShape(before);
}

void PhysicsWorld::Impl::MakeMeshShape(ColliderEntry& e, const ShapeKey& k, bool convex) {
    std::vector<Vec3> verts;
    AppendPrimitiveTriangles(k.meshShape, k.meshSize, Vec3{}, verts, e.meshIndices);
    e.meshVerts.reserve(verts.size() * 3);
    for (Vec3 v : verts) {
        // Scale is baked into the vertices about the object's origin; the mesh centre is left out
        // here because the entry's offset carries it.
        Vec3 p = Mul(v, k.scale);
        e.meshVerts.insert(e.meshVerts.end(), {p.x, p.y, p.z});
    }
    if (convex) {
        e.ownShape = std::make_unique<btConvexHullShape>(e.meshVerts.data(), int(verts.size()),
                                                         int(3 * sizeof(btScalar)));
        // The hull has copied its points, so the arrays can go.
        e.meshVerts.clear();
        e.meshIndices.clear();
        return;
    }
    if (e.meshIndices.empty()) { // no size, no surface: Bullet cannot build an empty tree
        e.meshVerts.clear();
        e.ownShape = std::make_unique<btEmptyShape>();
        return;
    }
    // Bullet reads the vertices and indices in place, so both vectors must stay alive and
    // unchanged for as long as the shape does.
    e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        int(e.meshIndices.size() / 3), e.meshIndices.data(), int(3 * sizeof(int)),
        int(verts.size()), e.meshVerts.data(), int(3 * sizeof(btScalar)));
    e.ownShape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
}

btTransform PhysicsWorld::Impl::PoseOf(const ColliderEntry* e, Vec3 p, Quat q) const {
    // The offset is already scaled, so it only needs turning into world space. A null entry puts
    // the pose at the position itself.
    Vec3 offset = e ? e->offset : Vec3{};
    return btTransform(Bt(q), Bt(p + q * offset));
}

// The object leaves the world before it is destroyed, as the world holds a bare pointer to it. A
// main collider's co is left alone, since it does not come from here.
void PhysicsWorld::Impl::DetachOwn(ColliderEntry& e) {
    if (e.own) {
        world.removeCollisionObject(e.own.get());
        e.own.reset();
    }
    if (!e.isMain) e.co = nullptr;
}

void PhysicsWorld::Impl::RebuildOwn(ColliderEntry& e) {
    // Must come before MakeShape, which can free the shape the old object still uses.
    DetachOwn(e);
    MakeShape(e, false);
    SceneObject& o = e.collider->Object();
    e.pos = o.Position();
    e.rot = o.Rotation();
    e.layer = o.layer;
    e.own = std::make_unique<btCollisionObject>();
    btCollisionObject* co = e.own.get();
    co->setCollisionShape(e.shape);
    // Leads from a Bullet object back to its collider entry, so the entry must not move while the
    // object exists.
    co->setUserPointer(&e);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    co->setCollisionFlags(flags);
    // Carried colliders take part in the narrow phase every step; static ones sleep.
    co->forceActivationState(e.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    co->setWorldTransform(PoseOf(&e, e.pos, e.rot));
    world.addCollisionObject(co, GroupOf(e.layer), -1);
    e.co = co;
}

} // namespace sneak
