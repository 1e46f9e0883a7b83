#include "platform/physics/PhysicsInternal.hpp"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>

#include <limits>

namespace sneak {

// Ray casts. Boxes, spheres and capsules are solved in closed form, which is exact and
// several times faster than Bullet's iterative convex cast; other shapes go to Bullet.

namespace {

// Nearest hit on a layer of the mask. The layer is read from the object at query time,
// so a layer changed this frame already counts.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers,
                const BodyEntry* ignore)
        : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers), ignore_(ignore) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderEntry* e = EntryOf(proxy);
        if (!e) return false;
        unsigned layer = unsigned(e->collider->Object().layer);
        if (layer > 31 || !(mask_ >> layer & 1u)) return false;
        if (e->trigger && !triggers_) return false;
        return !ignore_ || e->body != ignore_;
    }

    uint32_t mask_;
    bool triggers_;
    const BodyEntry* ignore_;
};

// Walks the broadphase's tree along the ray, as Bullet's own ray test does, and tests
// each collision object whose bounds the ray crosses.
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(RayCallback& cb, const btVector3& from, const btVector3& to)
        : cb_(cb), from_(from), to_(to) {
        fromT_.setIdentity();
        fromT_.setOrigin(from);
        toT_.setIdentity();
        toT_.setOrigin(to);
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb_.m_closestHitFraction == 0) return false; // nothing can be nearer
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!cb_.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        const btCollisionShape* shape = co->getCollisionShape();
        btScalar fraction = cb_.m_closestHitFraction;
        btVector3 normal;
        if (RayPrimitive(from_, to_, co->getWorldTransform(), *shape, fraction, normal)) {
            cb_.m_closestHitFraction = fraction;
            cb_.m_collisionObject = co;
            cb_.m_hitNormalWorld = normal;
            cb_.m_hitPointWorld.setInterpolate3(from_, to_, fraction);
        } else if (!IsPrimitive(*shape)) {
            btCollisionWorld::rayTestSingle(fromT_, toT_, const_cast<btCollisionObject*>(co), shape,
                                            co->getWorldTransform(), cb_);
        }
        return true;
    }

    RayCallback& cb_;
    btVector3 from_, to_;
    btTransform fromT_, toT_;
};

} // namespace

bool IsPrimitive(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
           (type == CAPSULE_SHAPE_PROXYTYPE &&
            static_cast<const btCapsuleShape&>(shape).getUpAxis() == 1);
}

namespace {

// Entry of the ray o + t d (0 <= t <= tMax) into a sphere at c; an origin inside is no hit.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r,
               btScalar tMax, btScalar& t) {
    const btVector3 m = o - c;
    const btScalar cc = m.length2() - r * r;
    if (cc <= 0) return false; // inside or on it
    const btScalar a = d.length2();
    const btScalar b = m.dot(d);
    if (b >= 0) return false; // heading away
    const btScalar disc = b * b - a * cc;
    if (disc < 0) return false;
    const btScalar hit = (-b - std::sqrt(disc)) / a;
    if (hit > tMax) return false;
    t = std::max(hit, btScalar(0));
    return true;
}

// A box of half extents `h` about the origin: the slab test, with the entry face's normal.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar tMax, btScalar& t,
            btVector3& n) {
    btScalar enter = -std::numeric_limits<btScalar>::infinity();
    btScalar exit = std::numeric_limits<btScalar>::infinity();
    int axis = -1;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(o[i]) >= h[i]) inside = false;
        if (d[i] == 0) {
            if (std::fabs(o[i]) > h[i]) return false; // parallel to the slab, outside it
            continue;
        }
        btScalar t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        exit = std::min(exit, t1);
    }
    if (inside || axis < 0 || enter > exit || exit < 0 || enter > tMax) return false;
    t = std::max(enter, btScalar(0));
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

// A capsule along Y about the origin: the side of its cylinder, or either end's sphere.
bool RayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar halfHeight,
                btScalar tMax, btScalar& t, btVector3& n) {
    // An origin inside (within `r` of the axis segment) is no hit.
    const btVector3 nearest(0, std::clamp(o.y(), -halfHeight, halfHeight), 0);
    if ((o - nearest).length2() <= r * r) return false;
    bool found = false;
    btScalar best = tMax;
    // The side: x² + z² = r² with |y| <= halfHeight.
    const btScalar a = d.x() * d.x() + d.z() * d.z();
    if (a > 0) {
        const btScalar b = o.x() * d.x() + o.z() * d.z();
        const btScalar c = o.x() * o.x() + o.z() * o.z() - r * r;
        const btScalar disc = b * b - a * c;
        if (c > 0 && b < 0 && disc >= 0) {
            const btScalar hit = (-b - std::sqrt(disc)) / a;
            const btScalar y = o.y() + hit * d.y();
            if (hit <= best && std::fabs(y) <= halfHeight) {
                best = hit;
                found = true;
                n = btVector3(o.x() + hit * d.x(), 0, o.z() + hit * d.z()) / r;
            }
        }
    }
    for (btScalar end : {-halfHeight, halfHeight}) {
        btScalar hit;
        const btVector3 c(0, end, 0);
        if (RaySphere(o, d, c, r, best, hit) && hit <= best) {
            best = hit;
            found = true;
            n = (o + d * hit - c) / r;
        }
    }
    if (found) t = best;
    return found;
}

} // namespace

bool RayPrimitive(const btVector3& from, const btVector3& to, const btTransform& pose,
                  const btCollisionShape& shape, btScalar& fraction, btVector3& normal) {
    if (!IsPrimitive(shape)) return false;
    // In the shape's frame the ray runs o + t d, t in 0..1.
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 o = pose.invXform(from);
    const btVector3 d = basis.transpose() * (to - from);
    if (d.length2() == 0) return false;
    btScalar t = 0;
    btVector3 n;
    bool hit = false;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        hit = RayBox(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                     fraction, t, n);
        break;
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
        hit = RaySphere(o, d, btVector3(0, 0, 0), r, fraction, t);
        if (hit) n = (o + d * t) / r;
        break;
    }
    default: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        hit = RayCapsule(o, d, capsule.getRadius(), capsule.getHalfHeight(), fraction, t, n);
        break;
    }
    }
    // Bullet keeps a hit only when nearer than the best so far; so do we.
    if (!hit || !(t < fraction)) return false;
    fraction = t;
    normal = (basis * n).normalized();
    return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, QueryTriggers triggers, const RigidBody* ignore) {
    float len = direction.Length();
    if (!(len > 1e-8f) || !(maxDistance > 0) || layerMask == 0) return false;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    Impl& m = *impl_;
    m.EnsureSynced();
    // A unit direction is used as given, so the same input gives the same hit.
    Vec3 dir = std::fabs(len - 1) < 1e-6f ? direction : direction / len;
    btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
    bool hitTriggers =
        triggers == QueryTriggers::UseDefault ? queriesHitTriggers : triggers == QueryTriggers::Hit;
    RayCallback cb(from, to, layerMask, hitTriggers,
                   ignore && ignore->world_ == this ? ignore->entry_ : nullptr);
    RayWalk walk(cb, from, to);
    m.broadphase.rayTest(from, to, walk);
    if (!cb.hasHit()) return false;
    ColliderEntry* e = EntryOf(cb.m_collisionObject);
    hit.collider = e->collider;
    hit.object = &e->collider->Object();
    hit.rigidBody = e->body ? e->body->body : nullptr;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld);
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    return true;
}

} // namespace sneak
