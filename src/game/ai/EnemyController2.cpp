/*
 * Supplies the HouseOwner hooks for an owner whose patrol list is chosen by the stored activity.
 * The base class runs patrol, sight, chase and catch, and calls back here for the patrol index,
 * the sounds, the player and the player's body. The player is looked up through the GameManager1
 * instance at each call and is not kept.
 */
#include "game/ai/EnemyController2.hpp"

#include "game/ai/HouseOwnerReflect.hpp"
#include "game/core/ComponentHelpers.hpp"

#include "game/core/Keys.hpp"
#include "game/sequences/GameManager1.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/store/Store.hpp"

namespace sneak::game {

namespace {

SceneObject* HubPlayer(const World& world) {
    GameManager1* hub = GameManager1::Instance(world);
    return hub ? hub->Player.Get() : nullptr;
}
} // namespace

void EnemyController2::OnFirstFrame() {
    ClaimInstance();
    // Initialize calls PatrolIndex, so the activity is read once here; a later change of the
    // stored value does not move him to another list.
    Initialize();
}

bool EnemyController2::PatrolIndex(int& index) {
    Store* store = Service<Store>();
    if (!store) return false;
    index = store->GetInt(Keys::Activity);
    return true;
}

void EnemyController2::PlayLaugh() {
    if (AudioSource* s = laughing_AudioSource.Get())
        s->Play();
    else
        Error("no laughing_AudioSource");
}

// Fills missing only when it returns null; the base class logs that text.
SceneObject* EnemyController2::CaughtPlayer(std::string& missing) {
    SceneObject* player = HubPlayer(GetWorld());
    if (!player) missing = "no GameManager1 Player to turn";
    return player;
}

RigidBody* EnemyController2::CaughtBody() {
    SceneObject* player = HubPlayer(GetWorld());
    return player ? player->GetComponent<RigidBody>() : nullptr;
}

void EnemyController2::PlayHit() {
    if (AudioSource* s = hit_AudioSource.Get())
        s->Play();
    else
        Error("no hit_AudioSource");
}

void EnemyController2::Reflect(TypeBuilder<EnemyController2>& t) {
    ReflectOwner(t);
    t.Field("hit_AudioSource", &EnemyController2::hit_AudioSource)
        .Field("laughing_AudioSource", &EnemyController2::laughing_AudioSource)
        .Field("OnFail", &EnemyController2::OnFail)
        .Field("isgameover", &EnemyController2::isgameover);
}

} // namespace sneak::game
