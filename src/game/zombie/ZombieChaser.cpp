/*
 * Runs a chase frame by frame: contact is tested first, then sight, and the result is pursuit, a
 * walk to the last known spot, or a return to the post recorded on the first frame. Movement goes
 * through the object's NavAgent if it has one. A catch sets caught_, which ends the work of later
 * frames.
 */
#include "game/zombie/ZombieChaser.hpp"

#include "game/zombie/ZombieManager.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/time/Time.hpp"

#include <string>

namespace sneak::game {

namespace {
// The ray may hit a child of the player, so the parents are climbed and a hit on any part counts.
// A null object gives false.
bool IsOrUnder(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}
} // namespace

void ZombieChaser::OnFirstFrame() {
    post_ = Object().Position();
}

bool ZombieChaser::CanSeeTarget() const {
    const SceneObject* player = target.Get();
    if (!player || !player->ActiveInHierarchy()) return false;
    const Vec3 eye = Object().Position() + Vec3{0, eyeHeight, 0};
    const Vec3 to = player->Position() - eye;
    // Range ignores height: an offset of (3, 10, 4) counts as 5 units.
    if (Vec3{to.x, 0, to.z}.Length() > sightRange) return false;
    const float distance = to.Length();
    if (distance < 1e-4f) return true;
    PhysicsWorld* physics = Service<PhysicsWorld>();
    if (!physics) return false;
    // A ray that hits nothing means not seen, so the player needs a solid collider on a layer in
    // sightLayers.
    RaycastHit hit;
    // Triggers (the gate, keys) do not block the view; the first solid thing does.
    if (!physics->Raycast(eye, to * (1 / distance), distance + 1, uint32_t(sightLayers), hit,
                          QueryTriggers::Ignore))
        return false;
    return IsOrUnder(hit.object, player);
}

void ZombieChaser::GoTo(Vec3 destination) {
    if (NavAgent* agent = GetComponent<NavAgent>()) agent->SetDestination(destination);
}

void ZombieChaser::OnFrame() {
    SceneObject* player = target.Get();
    if (caught_ || !player || !player->ActiveInHierarchy()) return;
    const Vec3 to = player->Position() - Object().Position();
    // Contact counts only during a chase, so a player close by behind a wall is not caught by a
    // zombie that has yet to see him.
    if (chasing_ && Vec3{to.x, 0, to.z}.Length() <= reach) {
        caught_ = true;
        if (NavAgent* agent = GetComponent<NavAgent>()) agent->SetStopped(true);
        if (ZombieManager* zm = ZombieManager::instance.Get())
            zm->GameLose();
        else
            Log::Error("ZombieChaser: no live ZombieManager");
        return;
    }
    const float dt = Time::DeltaTime();
    if (CanSeeTarget()) {
        chasing_ = true;
        unseenFor_ = 0;
        lastSeen_ = player->Position();
        // The timer starts at 1e9 and returns there on giving up, so a new sighting sets a
        // destination at once instead of waiting out repathInterval.
        sinceRepath_ += dt;
        if (sinceRepath_ < repathInterval) return;
        sinceRepath_ = 0;
        GoTo(lastSeen_);
        return;
    }
    if (!chasing_) return;
    // Out of sight: on to the last place it saw him, then back to its post.
    if (unseenFor_ == 0) GoTo(lastSeen_);
    // Leaving 0 also turns off the test above, so the last seen spot is not sent again every
    // frame.
    unseenFor_ += dt;
    if (unseenFor_ >= giveUpAfter) {
        chasing_ = false;
        unseenFor_ = 0;
        sinceRepath_ = 1e9f;
        GoTo(post_);
    }
}

} // namespace sneak::game
