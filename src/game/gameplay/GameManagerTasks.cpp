// The level controller's carrying, task and door handlers.
#include "game/ai/DoorController.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/LevelParts.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace sneak::game {

namespace {

using Kind = InteractableObjects::ObjectType;
using Task = LevelHandler::TaskType;

// What carrying each kind means for the player: its flag, its in-hand model, and whether
// picking it up raises the task-complete panel.
struct CarriedKind {
    Kind kind;
    bool PlayerHandler::*flag;
    Ref<SceneObject> PlayerHandler::*model;
    bool raisesTaskComplete;
};

constexpr std::array kCarried = {
    CarriedKind{Kind::MainDoorKey, &PlayerHandler::isMainDoorKey, &PlayerHandler::gb_mainDoorKey,
                false},
    CarriedKind{Kind::SofaSpikes, &PlayerHandler::isSofaSpike, &PlayerHandler::gb_sofsSpike, false},
    CarriedKind{Kind::Scissor, &PlayerHandler::isScissor, &PlayerHandler::gb_scissor, true},
    CarriedKind{Kind::LaptopPickup, &PlayerHandler::isLaptop, &PlayerHandler::gb_laptop, true},
    CarriedKind{Kind::Lighter, &PlayerHandler::isLighter, &PlayerHandler::gb_lighter, true},
    CarriedKind{Kind::OilCan, &PlayerHandler::isCan, &PlayerHandler::gb_oilCan, true},
    CarriedKind{Kind::Cake, &PlayerHandler::isBirthDayCake, &PlayerHandler::gb_birthdayCake, true},
    CarriedKind{Kind::Hammer, &PlayerHandler::isHammer, &PlayerHandler::gb_Hammer, true},
    CarriedKind{Kind::Bag, &PlayerHandler::isBag, &PlayerHandler::gb_Bag, true},
};

const CarriedKind* FindCarried(Kind kind) {
    for (const CarriedKind& c : kCarried)
        if (c.kind == kind) return &c;
    return nullptr;
}

UIManager* Screens(const char* operation) {
    UIManager* ui = UIManager::instance.Get();
    if (!ui) Log::Error(std::string("GameManager.") + operation + ": no live UIManager");
    return ui;
}

PerfomTasks* Effects(const char* operation) {
    PerfomTasks* tasks = PerfomTasks::instance.Get();
    if (!tasks) Log::Error(std::string("GameManager.") + operation + ": no live PerfomTasks");
    return tasks;
}

// The house owner leaves the house; a level without one has nothing to hide.
void RemoveHouseOwner() {
    if (EnemyController* owner = EnemyController::instance.Get()) owner->Object().SetActive(false);
}

void DeactivateFirstChild(SceneObject& object) {
    if (SceneObject* first = object.Child(0)) first->SetActive(false);
}

// Walls and doors: what a dropped item must not end up in or beyond.
constexpr uint32_t kSolidLayers = (1u << 0) | (1u << 9);

// Where a dropped item lands: the drop point, unless a wall or door stands between the
// player and it (or the item would reach into one), then at the player's feet.
Vec3 DropPlace(PhysicsWorld* physics, const PlayerHandler& player, const SceneObject& item,
               Vec3 drop) {
    const SceneObject& body = player.Object();
    const Vec3 from = body.Position();
    const Collider* capsule = player.playerCapsuleCollider.Get();
    const float halfHeight = capsule ? capsule->Height() * 0.5f : 0.0f;
    const Collider* shape = item.GetComponent<Collider>();
    const float extent =
        shape ? 0.5f * std::max({shape->size.x, shape->size.z, 2 * shape->radius}) : 0.5f;
    Vec3 way = drop - from;
    const float length = way.Length();
    RaycastHit hit;
    if (!physics || length < 1e-4f ||
        !physics->Raycast(from, way * (1 / length), length + extent, kSolidLayers, hit,
                          QueryTriggers::Ignore, player._rigidBody.Get()))
        return drop;
    const float lift = shape ? 0.5f * shape->size.y + 0.05f : 0.3f;
    return {from.x, from.y - halfHeight + lift, from.z};
}

bool IsPlacingTask(Task t) {
    return t == Task::PlantSpikesInsideSofa || t == Task::HideLaptop || t == Task::RuinBathTime;
}

} // namespace

// --- carrying -------------------------------------------------------------------------

void GameManager::PickUp_InteractableObjects() {
    PlayerHandler* player = playerHandler.Get();
    if (!player) {
        Log::Error("GameManager.PickUp_InteractableObjects: playerHandler is not set");
        return;
    }
    // Nothing aimed at, or an object that takes no part in the game: the hand does nothing.
    SceneObject* item = player->currentObjectInHand.Get();
    if (!item || !item->GetComponent<InteractableObjects>()) return;

    PlayIfSet(pickUp_Drop_AudioSource);
    PickUpObjects();
    if (UIManager* ui = Screens("PickUp_InteractableObjects")) {
        SetActiveIfSet(ui->pickUpHand_BTN, false);
        SetActiveIfSet(ui->dropHand_BTN, true);
    }
}

void GameManager::PickUpObjects() {
    PlayerHandler& player = *playerHandler;
    SceneObject& item = *player.currentObjectInHand;
    currentInteractableObjects = item.GetComponent<InteractableObjects>();

    const Kind kind = currentInteractableObjects->objectType;
    if (const CarriedKind* carried = FindCarried(kind)) {
        player.*carried->flag = true;
        SetActiveIfSet(player.*carried->model, true);
        if (kind == Kind::LaptopPickup) SetActiveIfSet(DropLaptop, true);
        if (carried->raisesTaskComplete)
            if (UIManager* ui = Screens("PickUpObjects")) ui->TaskComplete();
    }
    item.SetActive(false);
}

void GameManager::Drop_InteractableObjects() {
    PlayerHandler* player = playerHandler.Get();
    if (!player) {
        Log::Error("GameManager.Drop_InteractableObjects: playerHandler is not set");
        return;
    }
    SceneObject* item = player->currentObjectInHand.Get();
    if (!item) {
        Log::Error("GameManager.Drop_InteractableObjects: nothing in hand to drop");
        return;
    }

    PlayIfSet(pickUp_Drop_AudioSource);
    item->SetActive(true);
    UIManager* ui = Screens("Drop_InteractableObjects");
    if (ui) SetActiveIfSet(ui->dropHand_BTN, false);
    DropObjects();
    if (ui) SetActiveIfSet(ui->pickUpHand_BTN, false);
}

void GameManager::DropObjects() {
    PlayerHandler& player = *playerHandler;
    SceneObject& item = *player.currentObjectInHand;

    if (InteractableObjects* marker = currentInteractableObjects.Get())
        if (const CarriedKind* carried = FindCarried(marker->objectType)) {
            player.*carried->flag = false;
            SetActiveIfSet(player.*carried->model, false);
        }
    // The item keeps the rotation it had when it was picked up.
    if (SceneObject* at = player.dropPosition.Get())
        item.SetPosition(DropPlace(Service<PhysicsWorld>(), player, item, at->Position()));
    else
        Log::Error("GameManager.DropObjects: the player has no dropPosition");
    player.currentObjectInHand.Reset();

    // The noise draws the owner toward where the player stands now.
    if (EnemyController* owner = EnemyController::instance.Get())
        owner->SetDestinationAfter_Drop(&player.Object());
}

// --- task and door resolution ---------------------------------------------------------

void GameManager::PerformTask() {
    PerfomDifferentTask();
}

void GameManager::PerfomDifferentTask() {
    LevelHandler* level = currentLevelHandler.Get();
    PlayerHandler* player = playerHandler.Get();
    if (!level || !player) {
        Log::Error("GameManager.PerfomDifferentTask: no level or player in play");
        return;
    }
    UIManager* ui = Screens("PerfomDifferentTask");
    PerfomTasks* effects = Effects("PerfomDifferentTask");
    if (!ui || !effects) return;

    InteractableObjects* carriedMarker = currentInteractableObjects.Get();
    const bool carries = carriedMarker != nullptr;
    const Kind carried = carries ? carriedMarker->objectType : Kind::MainDoorKey;
    SceneObject* pointed = player->secondaryItem.Get();
    InteractableObjects* pointedMarker =
        pointed ? pointed->GetComponent<InteractableObjects>() : nullptr;
    const Task task = level->taskType;
    SceneObject* cutScene = level->cutScene.Get();

    // Only the level's own target, with the level's own item, does anything.
    const TaskKinds kinds = KindsFor(task);
    if (!pointedMarker || pointedMarker->objectType != kinds.target) return;
    if (!carries || carried != kinds.carried) return;

    if (task == Task::OpenMainDoor) {
        isTaskDone = true;
        effects->OpenMainDoor();
        SetActiveIfSet(ui->playerControls, false);
        StartRoutine(LevelWonAfterSomeSeconds(3));
        return;
    }

    if (IsPlacingTask(task)) {
        isTaskDone = true;
        secondaryInterctableObject = pointedMarker;
        // The placed copy takes the hand's place in the house.
        PutAwayCarriedModel();
        switch (pointedMarker->objectType) {
        case Kind::SofaSpikePlace:
            effects->Enable_Disable_SofaSpikes(true);
            break;
        case Kind::PlaceLaptop:
            effects->Enable_Disable_Laptop(true);
            break;
        case Kind::OilCanPlace:
            effects->ChangeWaterColorWhenOilCanHit();
            break;
        default:
            break;
        }
        DeactivateFirstChild(*pointed);
        SetActiveIfSet(ui->dropHand_BTN, false);
        SetActiveIfSet(ui->playerControls, false);
        RemoveHouseOwner();

        if (cutScene && !level->waitAtStartCutScene) {
            ui->FaderControl();
            cutScene->SetActive(true);
            StartRoutine(LevelWonAfterSomeSeconds(level->cutSceneTime));
        } else if (cutScene) {
            ui->FaderControl();
            StartRoutine(WaitBeforeCutScene(1.5f));
        } else {
            StartRoutine(LevelWonAfterSomeSeconds(3));
        }
        return;
    }

    // Using tasks: the effects follow the kinds.
    isTaskDone = true;
    secondaryInterctableObject = pointedMarker;
    if (pointedMarker->objectType == Kind::CutDress) effects->CutDress();
    if (pointedMarker->objectType == Kind::FireDress) effects->SetFireOnDress();
    if (carried == Kind::Cake) effects->AddForceToBirthDayCake();
    if (carried == Kind::Bag) {
        effects->AddForceToBag();
    } else if (carried == Kind::Hammer) {
        // Only a target aimed at in this action loses its screen, never one from earlier.
        DeactivateFirstChild(*pointed);
        effects->Enable_Disable_HammerEffect(true);
    }
    // The target's hint has served; left up it would hang before the cut scene's owner.
    if (SceneObject* hint = pointed->FindChild("Marker")) hint->SetActive(false);
    // A thrown or spent item leaves the hand now; a tool stays in it until the win.
    if (carried == Kind::Cake || carried == Kind::Bag || carried == Kind::Hammer)
        PutAwayCarriedModel();
    SetActiveIfSet(ui->dropHand_BTN, false);
    SetActiveIfSet(ui->playerControls, false);

    if (!cutScene) {
        StartRoutine(LevelWonAfterSomeSeconds(3));
    } else if (level->waitAtStartCutScene) {
        switch (task) {
        case Task::DestroyBirthDayCake:
        case Task::ThrowBag:
            StartRoutine(WaitBeforeCutScene(0));
            break;
        case Task::DestroyTV:
            StartRoutine(WaitBeforeCutScene(2));
            break;
        default: // CutDress, SetFireOnDress
            StartRoutine(WaitBeforeCutScene(1.5f));
            ui->FaderControl();
            break;
        }
    } else {
        // A cut scene not marked to wait comes at once, as in the placing tasks; the
        // owner leaves with its start.
        ui->FaderControl();
        StartRoutine(WaitBeforeCutScene(0));
    }
}

void GameManager::PutAwayCarriedModel() {
    InteractableObjects* marker = currentInteractableObjects.Get();
    PlayerHandler* player = playerHandler.Get();
    if (!marker || !player) return;
    if (const CarriedKind* carried = FindCarried(marker->objectType))
        SetActiveIfSet(player->*carried->model, false);
}

void GameManager::Open_Close_Door() {
    PlayerHandler* player = playerHandler.Get();
    SceneObject* pointed = player ? player->secondaryItem.Get() : nullptr;
    InteractableObjects* marker = pointed ? pointed->GetComponent<InteractableObjects>() : nullptr;
    if (!marker) return;
    secondaryInterctableObject = marker;
    if (marker->objectType != Kind::Door) return;

    DoorController* door = pointed->GetComponent<DoorController>();
    if (!door) {
        Log::Error("GameManager.Open_Close_Door: the door \"" + pointed->Path() +
                   "\" has no DoorController");
        return;
    }
    doorController = door;
    door->isEnemy = false; // the player is using it
    if (!door->isOpen)
        door->DoorOpen();
    else
        door->DoorClose();
}

} // namespace sneak::game
