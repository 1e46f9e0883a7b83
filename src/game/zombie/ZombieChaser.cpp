#include "game/zombie/ZombieChaser.hpp"

#include "game/zombie/ZombieManager.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {
ZombieManager* Mode(const char* who) {
    ZombieManager* zm = ZombieManager::instance.Get();
    if (!zm) Log::Error(std::string(who) + ": no live ZombieManager");
    return zm;
}
} // namespace

void ZombieChaser::OnFrame() {
    SceneObject* player = target.Get();
    if (caught_ || !player || !player->ActiveInHierarchy()) return;
    const Vec3 to = player->Position() - Object().Position();
    const float distance = Vec3{to.x, 0, to.z}.Length();
    if (!chasing_ && distance > sightRange) return;
    chasing_ = true;
    if (distance <= reach) {
        caught_ = true;
        if (NavAgent* agent = GetComponent<NavAgent>()) agent->SetStopped(true);
        if (ZombieManager* zm = Mode("ZombieChaser")) zm->GameLose();
        return;
    }
    sinceRepath_ += Time::DeltaTime();
    if (sinceRepath_ < repathInterval) return;
    sinceRepath_ = 0;
    if (NavAgent* agent = GetComponent<NavAgent>()) agent->SetDestination(player->Position());
}

void ZombieGoal::OnTriggerEnter(Collider& other) {
    if (reached_ || other.Object().tag != "Player") return;
    reached_ = true;
    if (ZombieManager* zm = Mode("ZombieGoal")) zm->levelcomplete();
}

} // namespace sneak::game
