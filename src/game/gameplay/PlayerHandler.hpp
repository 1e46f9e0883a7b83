#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/reflect/Registry.hpp"

#include <optional>

namespace sneak {
class BodyController;
class Collider;
class RigidBody;
} // namespace sneak

namespace sneak::game {

// The local position of the peek camera for a screen of this aspect ratio (width over
// height); none below 1.3, where the scene's own placement stays. Compared in single
// precision, as the bounds are written.
std::optional<Vec3> PeekCameraPosition(float aspect, Vec3 position_1, Vec3 position_2,
                                       Vec3 position_3);

// Logs the aspect ratio of the camera on `playerCamera` and moves its first child to the
// position chosen for it. `owner` names the caller in error lines.
void PlacePeekCamera(SceneObject* playerCamera, Vec3 position_1, Vec3 position_2, Vec3 position_3,
                     const char* owner);

// The player: the interaction ray cast that offers the on-screen buttons, the carried
// flags and in-hand models, the stance in crouch zones and the peek camera.
class PlayerHandler : public Component {
public:
    Ref<SceneObject> playerCamera;
    Ref<SceneObject> dropPosition;
    Ref<BodyController> rigidbodyFirstPersonController;
    Ref<Collider> playerCapsuleCollider;
    Vec3 position_1, position_2, position_3;
    float rayCastDistance = 0;
    LayerMask detectionLayerMask;

    bool isMainDoorKey = false;
    bool isSofaSpike = false;
    bool isScissor = false;
    bool isLaptop = false;
    bool isLighter = false;
    bool isCan = false;
    bool isBirthDayCake = false;
    bool isHammer = false;
    bool isBag = false;

    Ref<SceneObject> gb_mainDoorKey;
    Ref<SceneObject> gb_sofsSpike;
    Ref<SceneObject> gb_scissor;
    Ref<SceneObject> gb_laptop;
    Ref<SceneObject> gb_lighter;
    Ref<SceneObject> gb_oilCan;
    Ref<SceneObject> gb_birthdayCake;
    Ref<SceneObject> gb_Hammer;
    Ref<SceneObject> gb_Bag;

    Ref<SceneObject> currentObjectInHand;
    Ref<SceneObject> secondaryItem;
    Ref<RigidBody> _rigidBody;

    void OnFirstFrame() override;
    void OnFrame() override; // RayCast()
    void OnTriggerStay(Collider& other) override;
    void OnTriggerLeave(Collider& other) override;

    void RayCast();
    bool CarriesAnything() const;

    static void Reflect(TypeBuilder<PlayerHandler>& t);

private:
    void SetPeekCameraPortraitPosition();
    void Crouch();
    void Stand();
    // Crouch and Stand: the capsule height the change starts from, and what it sets.
    struct StanceChange {
        float fromHeight, height, forwardSpeed, jumpForce;
    };
    void SetStance(const char* op, const StanceChange& change, const char* logLine);
    void ForgetPointedObject();

    RaycastHit hit;                 // the last cast
    bool reportedNoCamera_ = false; // a missing camera is told once, not every frame
};

} // namespace sneak::game
