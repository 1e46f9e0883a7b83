/*
 * Lets the player point at things and change stance. Each frame a ray from the camera finds an
 * object, and its layer decides which button to show and whether to store it in
 * currentObjectInHand or secondaryItem, which PerfomTasks later reads for its throws. Trigger
 * volumes tagged "Crouch" switch the capsule, speed and jump force together. On the first frame
 * the peek camera is also placed to suit the screen's aspect ratio.
 */
#include "game/gameplay/PlayerHandler.hpp"

#include "game/ai/DoorController.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/ui/Button.hpp"

#include <string>

namespace sneak::game {

namespace {

// Interaction layers of the scene data.
constexpr int kCarriedLayer = 12;
constexpr int kDoorLayer = 9;
// LevelParts.hpp declares the same numbers for the carried and target layers, and FindLevelParts
// selects objects by them. Both places must agree, or the ray would not offer the objects a level
// is found to have.
constexpr int kTargetLayer = 14;
constexpr int kNeutralLayer = 15;

// Stances: the capsule height is the stance itself.
constexpr float kStandingHeight = 3.5f;
// SetStance compares the capsule's height with these values exactly, so the capsule has to start
// at 3.5 or 1.5 for a stance change to take hold.
constexpr float kCrouchingHeight = 1.5f;
constexpr float kStandingSpeed = 10.0f;
constexpr float kCrouchingSpeed = 4.0f;
constexpr float kStandingJumpForce = 50.0f;
constexpr float kCrouchingJumpForce = 0.0f;

void Show(const Ref<SceneObject>& button, bool shown) {
    if (SceneObject* b = button.Get()) b->SetActive(shown);
}

// The level's screens; unit scenes and the scripted mode may run without them.
UIManager* Screens() {
    return UIManager::instance.Get();
}

// The door button's prompt names what it moves and which way, read afresh every frame
// so it follows the door whoever swings it.
void SayDoorPrompt(const Ref<SceneObject>& button, const DoorController* door) {
    SceneObject* b = button.Get();
    Button* press = b ? b->GetComponent<Button>() : nullptr;
    // A null door empties the prompt, so the text of an earlier door does not linger.
    if (press) press->prompt = door ? door->PromptText() : std::string();
}

} // namespace

// The thresholds are tested from widest to narrowest, so the first match is the closest. A 16:9
// screen (about 1.78) gets position_2, 4:3 (about 1.33) gets position_1, and 5:4 (1.25) gets no
// position at all.
std::optional<Vec3> PeekCameraPosition(float aspect, Vec3 position_1, Vec3 position_2,
                                       Vec3 position_3) {
    if (aspect >= 2.0f) return position_3;
    if (aspect >= 1.5f) return position_2;
    if (aspect >= 1.3f) return position_1;
    return std::nullopt;
}

void PlacePeekCamera(SceneObject* playerCamera, Vec3 position_1, Vec3 position_2, Vec3 position_3,
                     const char* owner) {
    if (!playerCamera) {
        Log::Error(std::string(owner) + ": playerCamera is not set");
        return;
    }
    Camera* camera = playerCamera->GetComponent<Camera>();
    if (!camera) {
        Log::Error(std::string(owner) + ": playerCamera @" + playerCamera->Path() +
                   " has no camera");
        return;
    }
    const float aspect = camera->Aspect();
    Log::Info(FormatFloat(aspect));
    const std::optional<Vec3> position =
        PeekCameraPosition(aspect, position_1, position_2, position_3);
    // For a screen narrower than 1.3 the peek camera stays where the scene put it.
    if (!position) return;
    // The peek camera must be the first child of the player camera; its position is set relative
    // to that parent.
    SceneObject* peek = playerCamera->Child(0);
    if (!peek) {
        Log::Error(std::string(owner) + ": playerCamera @" + playerCamera->Path() +
                   " has no peek camera child");
        return;
    }
    peek->SetLocalPosition(*position);
}

void PlayerHandler::OnFirstFrame() {
    _rigidBody = GetComponent<RigidBody>();
    SetPeekCameraPortraitPosition();
}

void PlayerHandler::OnFrame() {
    RayCast();
}

// Runs repeatedly while the player is inside the volume. After the first call the capsule is
// already at crouching height, so SetStance returns early.
void PlayerHandler::OnTriggerStay(Collider& other) {
    if (other.Tag() == "Crouch") Crouch();
}

void PlayerHandler::OnTriggerLeave(Collider& other) {
    if (other.Tag() == "Crouch") Stand();
}

void PlayerHandler::RayCast() {
    SceneObject* camera = playerCamera.Get();
    if (!camera) {
        // This runs every frame, so the flag limits the error to one log line.
        if (!reportedNoCamera_) Log::Error("PlayerHandler.RayCast: playerCamera is not set");
        reportedNoCamera_ = true;
        return;
    }
    // Clearing the last result keeps a miss from leaving an old hit in the field.
    hit = RaycastHit{};
    PhysicsWorld* physics = Service<PhysicsWorld>();
    // No physics service, no hit and a hit without an object are treated alike: nothing is pointed
    // at.
    if (!physics ||
        !physics->Raycast(camera->Position(), camera->Forward(), rayCastDistance,
                          detectionLayerMask, hit) ||
        !hit.object) {
        ForgetPointedObject();
        return;
    }

    SceneObject* target = hit.object;
    UIManager* ui = Screens();
    switch (target->layer) {
    case kCarriedLayer:
        // One item at a time: offering a second one while carrying would let the next
        // drop release the wrong object and leave the carried one lost or stuck in hand.
        if (CarriesAnything()) return;
        // Set as soon as the ray rests on the item, before any button press, and kept when the
        // player looks away. The is... flags, not this field, tell whether something is carried.
        currentObjectInHand = target;
        if (ui) Show(ui->pickUpHand_BTN, true);
        return;
    case kDoorLayer:
        secondaryItem = target;
        if (ui) {
            Show(ui->doorOpenClose_BTN, true);
            SayDoorPrompt(ui->doorOpenClose_BTN, target->GetComponent<DoorController>());
        }
        return;
    case kTargetLayer:
        // A target is of use only with an item in hand, so empty hands get no task button.
        if (!CarriesAnything()) return;
        if (ui) Show(ui->performTask_BTN, true);
        // The task needs to know what it is used on, the key's lock included.
        secondaryItem = target;
        return;
    // Buttons and secondaryItem stay as the previous frame left them, unlike the default case,
    // which clears them.
    case kNeutralLayer:
        return;
    default:
        ForgetPointedObject();
        return;
    }
}

void PlayerHandler::ForgetPointedObject() {
    // The drop button is not the ray's to hide: it follows the pick-up and the drop.
    if (UIManager* ui = Screens()) {
        Show(ui->pickUpHand_BTN, false);
        Show(ui->performTask_BTN, false);
        Show(ui->doorOpenClose_BTN, false);
    }
    // currentObjectInHand is left alone, since a carried item must survive the player looking
    // elsewhere.
    secondaryItem.Reset();
}

// A new carried item needs its flag added here; otherwise RayCast would offer a second pick-up
// while it is held and show no task button for it.
bool PlayerHandler::CarriesAnything() const {
    return isMainDoorKey || isSofaSpike || isScissor || isLaptop || isLighter || isCan ||
           isBirthDayCake || isHammer || isBag;
}

void PlayerHandler::SetPeekCameraPortraitPosition() {
    PlacePeekCamera(playerCamera.Get(), position_1, position_2, position_3, "PlayerHandler");
}

// From a height of 3.5 the capsule goes to 1.5, the forward speed to 4 and the jump force to 0,
// which leaves no force for a jump while crouched.
void PlayerHandler::Crouch() {
    SetStance("Crouch", {kStandingHeight, kCrouchingHeight, kCrouchingSpeed, kCrouchingJumpForce},
              "Crouching");
}

void PlayerHandler::Stand() {
    SetStance("Stand", {kCrouchingHeight, kStandingHeight, kStandingSpeed, kStandingJumpForce},
              "Standing");
}

// Only from the other stance: a second Crouch (or Stand) changes and logs nothing.
void PlayerHandler::SetStance(const char* op, const StanceChange& change, const char* logLine) {
    Collider* capsule = playerCapsuleCollider.Get();
    if (!capsule) {
        Log::Error(std::string("PlayerHandler.") + op + ": playerCapsuleCollider is not set");
        return;
    }
    // The starting height serves as the stance check, so no separate crouching flag has to be kept
    // in step with the capsule.
    if (capsule->Height() != change.fromHeight) return;
    // The controller is checked before the capsule changes. Otherwise a missing one would leave a
    // crouched capsule with standing speed, and the height check would block a later retry.
    BodyController* body = rigidbodyFirstPersonController.Get();
    if (!body) {
        Log::Error(std::string("PlayerHandler.") + op +
                   ": rigidbodyFirstPersonController is not set");
        return;
    }
    capsule->SetHeight(change.height);
    body->forwardSpeed = change.forwardSpeed;
    body->jumpForce = change.jumpForce;
    Log::Info(logLine);
}

// The carry flags and the two pointed-at objects are registered beside the scene settings, so
// reflection reaches running state as well as configuration.
void PlayerHandler::Reflect(TypeBuilder<PlayerHandler>& t) {
    t.Field("playerCamera", &PlayerHandler::playerCamera)
        .Field("dropPosition", &PlayerHandler::dropPosition)
        .Field("rigidbodyFirstPersonController", &PlayerHandler::rigidbodyFirstPersonController)
        .Field("playerCapsuleCollider", &PlayerHandler::playerCapsuleCollider)
        .Field("position_1", &PlayerHandler::position_1)
        .Field("position_2", &PlayerHandler::position_2)
        .Field("position_3", &PlayerHandler::position_3)
        .Field("rayCastDistance", &PlayerHandler::rayCastDistance)
        .Field("detectionLayerMask", &PlayerHandler::detectionLayerMask)
        .Field("isMainDoorKey", &PlayerHandler::isMainDoorKey)
        .Field("isSofaSpike", &PlayerHandler::isSofaSpike)
        .Field("isScissor", &PlayerHandler::isScissor)
        .Field("isLaptop", &PlayerHandler::isLaptop)
        .Field("isLighter", &PlayerHandler::isLighter)
        .Field("isCan", &PlayerHandler::isCan)
        .Field("isBirthDayCake", &PlayerHandler::isBirthDayCake)
        .Field("isHammer", &PlayerHandler::isHammer)
        .Field("isBag", &PlayerHandler::isBag)
        .Field("gb_mainDoorKey", &PlayerHandler::gb_mainDoorKey)
        .Field("gb_sofsSpike", &PlayerHandler::gb_sofsSpike)
        .Field("gb_scissor", &PlayerHandler::gb_scissor)
        .Field("gb_laptop", &PlayerHandler::gb_laptop)
        .Field("gb_lighter", &PlayerHandler::gb_lighter)
        .Field("gb_oilCan", &PlayerHandler::gb_oilCan)
        .Field("gb_birthdayCake", &PlayerHandler::gb_birthdayCake)
        .Field("gb_Hammer", &PlayerHandler::gb_Hammer)
        .Field("gb_Bag", &PlayerHandler::gb_Bag)
        .Field("currentObjectInHand", &PlayerHandler::currentObjectInHand)
        .Field("secondaryItem", &PlayerHandler::secondaryItem)
        .Field("_rigidBody", &PlayerHandler::_rigidBody);
}

} // namespace sneak::game
