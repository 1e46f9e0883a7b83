/*
 * Carries out the scene changes of the pranks, from freeing the door lock to throwing the cake and
 * spoiling the water. The changes act on scene references held by the component and pass them
 * through Present, so an unset one is logged and its step skipped. The two throws also go through
 * GameManager to the player, whose drop position and current objects decide where the throw starts
 * and which way it goes.
 */
#include "game/gameplay/PerfomTasks.hpp"

#include "game/ai/DoorController.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/gameplay/AddComponents.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/Mesh.hpp"

#include <string>

namespace sneak::game {

namespace {

// The scene data provides every object a task uses; a missing one abandons the change
// with a line that names it.
bool Present(const void* p, const char* what) {
    if (!p) Log::Error(std::string("PerfomTasks: ") + what + " is not set");
    return p != nullptr;
}

// A missing game manager and a game manager without a player both end in null and the same log
// line. The caller's name goes into that line, as in "PerfomTasks.AddForceToBag: no player to
// throw from".
PlayerHandler* ThePlayer(const char* operation) {
    GameManager* gm = GameManager::instance.Get();
    PlayerHandler* player = gm ? gm->playerHandler.Get() : nullptr;
    if (!player) Log::Error(std::string("PerfomTasks.") + operation + ": no player to throw from");
    return player;
}

// Null covers both an unset parent and a parent with too few children, each with its own log line,
// so callers need only test the result.
SceneObject* ChildOf(const Ref<SceneObject>& parent, size_t index, const char* what) {
    if (!Present(parent.Get(), what)) return nullptr;
    SceneObject* child = parent->Child(index);
    if (!child)
        Log::Error(std::string("PerfomTasks: ") + what + " has no child " + std::to_string(index));
    return child;
}

} // namespace

void PerfomTasks::OnFirstFrame() {
    ClaimInstance();
}

void PerfomTasks::MainDoorLockEnable_Disable(bool value) {
    // Inverted on purpose: true hides the lock.
    if (Present(mainDoorLock.Get(), "mainDoorLock")) mainDoorLock->SetActive(!value);
}

// Layer 0 has no case of its own in PlayerHandler::RayCast, so a ray that hits an object on it
// hides the buttons instead of offering the door button, which needs layer 9. Nothing in this
// class puts the old layer back.
void PerfomTasks::MainDoorLayer() {
    for (const Ref<DoorController>& door : mainDoorControllers)
        if (Present(door.Get(), "a main door")) door->Object().layer = 0;
}

// The lock and the doors are handled separately: a missing lock or rigid body is logged, and the
// doors still open.
void PerfomTasks::OpenMainDoor() {
    if (Present(mainDoorLock.Get(), "mainDoorLock")) {
        // A kinematic body ignores forces and gravity; clearing the flag hands the lock over to
        // the physics simulation.
        if (RigidBody* lock = mainDoorLock->GetComponent<RigidBody>())
            lock->SetKinematic(false);
        else
            Log::Error("PerfomTasks: mainDoorLock has no rigid body");
    }
    // An unset entry is logged and passed over, so the remaining doors still open.
    for (const Ref<DoorController>& door : mainDoorControllers)
        if (Present(door.Get(), "a main door")) door->DoorOpen();
}

void PerfomTasks::Enable_Disable_SofaSpikes(bool value) {
    if (Present(sofaSpikes.Get(), "sofaSpikes")) sofaSpikes->SetActive(value);
}

void PerfomTasks::Enable_Disable_HammerEffect(bool value) {
    if (Present(hammerGlassEffect.Get(), "hammerGlassEffect")) hammerGlassEffect->SetActive(value);
    // The glass breaks audibly either way.
    GameManager* gm = GameManager::instance.Get();
    // A missing game manager and an unset audio source share this one error path.
    if (AudioSource* glass = gm ? gm->glassBreak_AudioSource.Get() : nullptr)
        glass->Play();
    else
        Log::Error("PerfomTasks: no glass-break sound to play");
}

void PerfomTasks::Enable_Disable_Laptop(bool value) {
    if (Present(actualLaptop.Get(), "actualLaptop")) actualLaptop->SetActive(value);
}

void PerfomTasks::CutDress() {
    // The loose piece is found by its index among the dress's children, so reordering them in the
    // scene changes which piece comes free.
    SceneObject* piece = ChildOf(dress, 1, "dress");
    if (!piece) return;
    if (RigidBody* body = piece->GetComponent<RigidBody>())
        body->SetKinematic(false);
    else
        Log::Error("PerfomTasks: the dress piece \"" + piece->Path() + "\" has no rigid body");
}

// The two dresses are independent: if one is unset or lacks child 2, the other still catches fire.
// In both, the fire must stay at index 2.
void PerfomTasks::SetFireOnDress() {
    if (SceneObject* fire = ChildOf(dressOnFire, 2, "dressOnFire")) fire->SetActive(true);
    if (SceneObject* fire = ChildOf(dressOnFire2, 2, "dressOnFire2")) fire->SetActive(true);
}

// Throws the task's own cake body, not the object the player picked up, which only lends its
// direction. All references are checked before anything changes, so a missing one leaves the cake
// where it was.
void PerfomTasks::AddForceToBirthDayCake() {
    if (!Present(birthdayCake.Get(), "birthdayCake")) return;
    PlayerHandler* player = ThePlayer("AddForceToBirthDayCake");
    if (!player) return;
    // RayCast stores this when the player points at an object on the carried layer.
    SceneObject* picked = player->currentObjectInHand.Get();
    SceneObject* from = player->dropPosition.Get();
    if (!Present(picked, "the picked-up cake") || !Present(from, "dropPosition")) return;

    SceneObject& cake = birthdayCake->Object();
    // A cake without AddComponents is logged but still thrown, just without being armed.
    if (AddComponents* parts = cake.GetComponent<AddComponents>())
        parts->Arm();
    else
        Log::Error("PerfomTasks: the cake \"" + cake.Path() + "\" has no AddComponents");
    // The cake is moved before it is activated, so it does not show at its old place first. With a
    // forward axis of (0, 0, 1), the impulse that follows is (0, 0, 10).
    cake.SetPosition(from->Position());
    cake.SetActive(true);
    // The picked-up cake's own orientation aims the throw, not the player's view.
    birthdayCake->AddForce(picked->Forward() * kCakeImpulse, ForceMode::Impulse);
}

// Follows the cake throw, but takes its direction from the target the player points at and has no
// parts to arm.
void PerfomTasks::AddForceToBag() {
    if (!Present(bag.Get(), "bag")) return;
    PlayerHandler* player = ThePlayer("AddForceToBag");
    if (!player) return;
    // RayCast sets secondaryItem while the ray rests on a target and ForgetPointedObject clears
    // it, so a call after the player has looked away into empty space stops at the check below
    // with a log line.
    SceneObject* target = player->secondaryItem.Get();
    SceneObject* from = player->dropPosition.Get();
    if (!Present(target, "the aimed throw target") || !Present(from, "dropPosition")) return;

    SceneObject& thrown = bag->Object();
    thrown.SetPosition(from->Position());
    thrown.SetActive(true);
    // The aimed marker's forward axis is the throw direction the level designer set.
    bag->AddForce(target->Forward() * kBagImpulse, ForceMode::Impulse);
}

// The can, the animation and the texture are separate steps. Without the water object only the can
// appears; without an animator the texture still changes.
void PerfomTasks::ChangeWaterColorWhenOilCanHit() {
    if (Present(actualOilCan.Get(), "actualOilCan")) actualOilCan->SetActive(true);
    if (!Present(water.Get(), "water")) return;
    if (Animator* anim = water->GetComponent<Animator>())
        anim->SetEnabled(true);
    else
        Log::Error("PerfomTasks: the water has no animator");
    // Each renderer holds its own material, so only the water changes.
    if (Mesh* mesh = water->GetComponent<Mesh>())
        mesh->material.mainTexture = waterTexture;
    else
        Log::Error("PerfomTasks: the water has no mesh");
}

// Fields and operations are registered under string names that do not follow a rename of the
// member. A new prank change needs its own Op line to be reachable by name.
void PerfomTasks::Reflect(TypeBuilder<PerfomTasks>& t) {
    t.Field("mainDoorControllers", &PerfomTasks::mainDoorControllers)
        .Field("mainDoorLock", &PerfomTasks::mainDoorLock)
        .Field("sofaSpikes", &PerfomTasks::sofaSpikes)
        .Field("hammerGlassEffect", &PerfomTasks::hammerGlassEffect)
        .Field("dress", &PerfomTasks::dress)
        .Field("actualLaptop", &PerfomTasks::actualLaptop)
        .Field("dressOnFire", &PerfomTasks::dressOnFire)
        .Field("dressOnFire2", &PerfomTasks::dressOnFire2)
        .Field("water", &PerfomTasks::water)
        .Field("actualOilCan", &PerfomTasks::actualOilCan)
        .Field("upperWindow", &PerfomTasks::upperWindow)
        .Field("waterTexture", &PerfomTasks::waterTexture)
        .Field("birthdayCake", &PerfomTasks::birthdayCake)
        .Field("bag", &PerfomTasks::bag)
        .Op("MainDoorLockEnable_Disable", &PerfomTasks::MainDoorLockEnable_Disable)
        .Op("MainDoorLayer", &PerfomTasks::MainDoorLayer)
        .Op("OpenMainDoor", &PerfomTasks::OpenMainDoor)
        .Op("Enable_Disable_SofaSpikes", &PerfomTasks::Enable_Disable_SofaSpikes)
        .Op("Enable_Disable_HammerEffect", &PerfomTasks::Enable_Disable_HammerEffect)
        .Op("Enable_Disable_Laptop", &PerfomTasks::Enable_Disable_Laptop)
        .Op("CutDress", &PerfomTasks::CutDress)
        .Op("SetFireOnDress", &PerfomTasks::SetFireOnDress)
        .Op("AddForceToBirthDayCake", &PerfomTasks::AddForceToBirthDayCake)
        .Op("AddForceToBag", &PerfomTasks::AddForceToBag)
        .Op("ChangeWaterColorWhenOilCanHit", &PerfomTasks::ChangeWaterColorWhenOilCanHit);
}

} // namespace sneak::game
