/*
 * Runs the Bullet world behind PhysicsWorld and replaces parts of Bullet's step with leaner
 * versions. SimWorld swaps in its own island manager and keeps a list of kinematic bodies, so
 * per-step work can skip bodies that do not need it. PhysicsWorld::Step sets the order: moved
 * transforms go in, Bullet simulates, poses are written back, and then contacts are reported.
 */
#include "platform/physics/PhysicsWorld.hpp"

#include "platform/physics/BulletMemory.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/physics/PhysicsNative.hpp"

namespace sneak {

const std::string& Collision::Tag() const {
    // The result is a reference, so the empty tag needs storage that outlives the call.
    static const std::string none;
    return object ? object->tag : none;
}

// --- the Bullet world -----------------------------------------------------------------

void BodyIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    int index = 0;
    for (int i = 0; i < bodies_.size(); ++i) {
        btRigidBody* b = bodies_[i];
        // Dynamic bodies get consecutive numbers that serve as union-find slots. For dynamic,
        // static, dynamic the tags are 0, none, 1, and two slots are enough.
        if (!b->isStaticOrKinematicObject()) b->setIslandTag(index++);
        b->setCompanionId(-1);
        b->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void BodyIslands::storeIslandActivationState(btCollisionWorld*) {
    // Counts in the same order as updateActivationState, so each index meets the slot that body
    // was given. The body list must not change between the two calls.
    int index = 0;
    for (int i = 0; i < bodies_.size(); ++i) {
        btRigidBody* b = bodies_[i];
        if (!b->isStaticOrKinematicObject()) {
            // The tag becomes the root of the body's set, so touching bodies end up with the same
            // island tag.
            b->setIslandTag(getUnionFind().find(index));
            // Islands are built from the world's array by this index.
            getUnionFind().getElement(index).m_sz = b->getWorldArrayIndex();
            b->setCompanionId(-1);
            ++index;
        } else {
            b->setIslandTag(-1);
            b->setCompanionId(-2);
        }
    }
}

SimWorld::SimWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                   btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The base constructor made a manager in Bullet's aligned memory, so it is destroyed by hand
    // and freed the same way. Clearing the ownership flag afterwards keeps the base destructor
    // from freeing islands_, which is a member.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
}

void SimWorld::updateAabbs() {
    const int n = m_nonStaticRigidBodies.size();
    for (int i = 0; i < n; ++i) {
        // Bodies lie apart in memory: the pose, shape and broadphase handle of one a few
        // ahead are fetched while this one's bounds are set.
        if (i + 8 < n) {
            const char* ahead = reinterpret_cast<const char*>(m_nonStaticRigidBodies[i + 8]);
            for (int at = 0; at < 256; at += 64)
                __builtin_prefetch(ahead + at);
        }
        if (i + 4 < n) __builtin_prefetch(m_nonStaticRigidBodies[i + 4]->getBroadphaseHandle());
        btRigidBody* b = m_nonStaticRigidBodies[i];
        // A sleeping body has not moved, so its bounds still hold unless a full update is forced.
        if (m_forceUpdateAllAabbs || b->isActive()) updateSingleAabb(b);
    }
}

void SimWorld::Added(btRigidBody* body) {
    // Kinematic state is read on entry, so a body that changes kind has to be removed and added
    // again to be listed correctly.
    if (body->isKinematicObject()) kinematic_.push_back(body);
    motionStates_ |= body->getMotionState() != nullptr;
}

void SimWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    Added(body);
}

void SimWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Added(body);
}

void SimWorld::removeRigidBody(btRigidBody* body) {
    if (auto k = std::find(kinematic_.begin(), kinematic_.end(), body); k != kinematic_.end())
        kinematic_.erase(k);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void SimWorld::synchronizeMotionStates() {
    // The flag is set once a body with a motion state joins and is not cleared on removal. Until
    // then the base pass would have nothing to write.
    if (motionStates_) btDiscreteDynamicsWorld::synchronizeMotionStates();
}

void SimWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isStaticOrKinematicObject() || b->getActivationState() == ISLAND_SLEEPING) continue;
        b->applyDamping(timeStep);
        // The predicted pose goes into the interpolation transform; the body's actual pose stays
        // as it is until the step integrates it.
        b->predictIntegratedTransform(timeStep, b->getInterpolationWorldTransform());
    }
}

void SimWorld::saveKinematicState(btScalar timeStep) {
    // Bullet derives a kinematic body's velocity from how far its pose moved since the last save,
    // which is what lets it push dynamic bodies.
    for (btRigidBody* b : kinematic_)
        if (b->getActivationState() != ISLAND_SLEEPING) b->saveKinematicState(timeStep);
}

// --- PhysicsWorld ---------------------------------------------------------------------

namespace {
const Clock& WithBulletMemory(const Clock& clock) {
    // Runs while the argument for Impl is evaluated, ahead of the construction of Impl and the
    // Bullet members inside it.
    InstallBulletMemory(); // before the world's first Bullet object
    return clock;
}
} // namespace

PhysicsWorld::PhysicsWorld(const Clock& clock)
    : impl_(std::make_unique<Impl>(WithBulletMemory(clock))) {
    impl_->owner = this;
    impl_->world.setGravity(Bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    // Bullet passes the new gravity on to its active bodies, including those with gravity turned
    // off. The loop below therefore has to come after, to set those back to zero.
    impl_->world.setGravity(Bt(g));
    for (size_t i = 0; i < impl_->bodies.size(); ++i)
        if (BodyEntry* b = impl_->bodies[i]; b && b->inWorld) {
            b->rb->setGravity(b->gravity && !b->kinematic ? Bt(g) : btVector3(0, 0, 0));
            // Wakes resting bodies, which would otherwise ignore the new gravity until something
            // disturbed them.
            b->rb->activate(true);
        }
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.Count();
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.Count();
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncChanged();
}

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    m.SyncChanged();
    // Zero substeps makes Bullet advance by exactly dt in one go, with no time saved up or
    // interpolated; the caller must supply a fixed step.
    m.world.stepSimulation(dt, 0);
    m.WriteBack();
    m.Report();
}

btDiscreteDynamicsWorld& NativeWorld(PhysicsWorld& w) {
    // Syncs first, so that code using Bullet directly sees current transforms.
    w.Internal().SyncAll();
    return w.Internal().world;
}

} // namespace sneak
