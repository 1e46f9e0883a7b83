#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/render/Texture.hpp"

#include <vector>

namespace sneak {
class RigidBody;
}

namespace sneak::game {

class DoorController;

// The objects the prank tasks change, and each change. Every change is one-way: the
// scene is loaded again for the next attempt.
class PerfomTasks : public Component, public Manager<PerfomTasks> {
public:
    std::vector<Ref<DoorController>> mainDoorControllers;
    Ref<SceneObject> mainDoorLock;
    Ref<SceneObject> sofaSpikes;
    Ref<SceneObject> hammerGlassEffect;
    Ref<SceneObject> dress;
    Ref<SceneObject> actualLaptop;
    Ref<SceneObject> dressOnFire;
    Ref<SceneObject> dressOnFire2;
    Ref<SceneObject> water;
    Ref<SceneObject> actualOilCan;
    Ref<SceneObject> upperWindow;
    const Texture* waterTexture = nullptr;
    Ref<RigidBody> birthdayCake;
    Ref<RigidBody> bag;

    void OnFirstFrame() override; // the singleton step

    void MainDoorLockEnable_Disable(bool value);
    void MainDoorLayer();
    void OpenMainDoor();
    void Enable_Disable_SofaSpikes(bool value);
    void Enable_Disable_HammerEffect(bool value);
    void Enable_Disable_Laptop(bool value);
    void CutDress();
    void SetFireOnDress();
    void AddForceToBirthDayCake();
    void AddForceToBag();
    void ChangeWaterColorWhenOilCanHit();

    static void Reflect(TypeBuilder<PerfomTasks>& t);

    // Speed-giving impulses of the two throws, per unit of mass.
    static constexpr float kCakeImpulse = 10.0f;
    static constexpr float kBagImpulse = 15.0f;
};

} // namespace sneak::game
