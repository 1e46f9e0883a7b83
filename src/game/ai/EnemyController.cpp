#include "game/ai/EnemyController.hpp"

#include "game/ai/DoorController.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/NavPath.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/ParticleEffect.hpp"

#include <string>

namespace sneak::game {

namespace {
constexpr float kArrivalDistance = 0.5f;
constexpr float kCatchDistance = 3.5f;
constexpr float kChaseStep = 0.1f;
constexpr float kGiveUpCheck = 10.0f;
constexpr float kWatchVideoDelay = 6.0f;
} // namespace

// --- set-up ------------------------------------------------------------------------

void EnemyController::OnFirstFrame() {
    ClaimSingleton(instance, this);
    Initialize();
}

void EnemyController::Initialize() {
    waitForSeconds_RayCastRight = 0.1f;
    waitForSeconds_RayCastLeft = 0.05f;
    waitForSeconds_RayCastMiddle = 0.05f;
    waitForSeconds_Back = 0.5f;
    if (!HasParts()) return;
    agent->autoBraking = false;

    GameManager* gm = GameManager::instance.Get();
    if (!gm) {
        Error("no GameManager to read the level from; no patrol");
        return;
    }
    const int level = gm->currentLevel;
    if (level < 0 || size_t(level) >= patrolPoints.size()) {
        Error("no patrol points for level " + std::to_string(level) + " (" +
              std::to_string(patrolPoints.size()) + " lists); no patrol");
        return;
    }
    currentPatrolPoints = patrolPoints[size_t(level)];
}

void EnemyController::Error(const std::string& what) const {
    Log::Error("EnemyController \"" + Object().Path() + "\": " + what);
}

bool EnemyController::HasParts() {
    if (agent && animator) return true;
    // Once: the per-frame step would repeat it sixty times a second.
    if (!reportedParts_) Error(agent ? "no animator" : "no agent");
    reportedParts_ = true;
    return false;
}

void EnemyController::SetWalking(bool walking) {
    animator->SetBool("Walk", walking);
    animator->SetBool("Idle", !walking);
}

// --- patrol ------------------------------------------------------------------------

void EnemyController::SetDestinationAtStart() {
    GoToDestination();
}

void EnemyController::GoToDestination() {
    if (!HasParts()) return;
    if (!isPlayerDetected) {
        const auto& points = currentPatrolPoints.patrolPoints;
        const bool inRange = destinationPoint >= 0 && size_t(destinationPoint) < points.size();
        SceneObject* point = inRange ? points[size_t(destinationPoint)].Get() : nullptr;
        if (!point) {
            // Once: the arrival test would ask again every frame.
            if (!reportedPatrol_)
                Error("patrol point " + std::to_string(destinationPoint) + " of " +
                      std::to_string(points.size()) + (inRange ? " is gone" : " does not exist") +
                      "; no patrol step");
            reportedPatrol_ = true;
            return;
        }
        agent->isStopped = false;
        agent->speed = agentSpeed;
        agent->SetDestination(point->Position());
        destinationPoint = (destinationPoint + 1) % int(points.size());
        SetWalking(true);
    }
    if (!IsRoutineRunning(frontLoop_)) frontLoop_ = StartRoutine(StartRayCast_Coroutine());
    if (isBackRayCast && !IsRoutineRunning(backLoop_))
        backLoop_ = StartRoutine(StartRayCast_Coroutine_Back());
}

void EnemyController::GoIdle() {
    if (!HasParts()) return;
    isIdle = true;
    isPlayerDetected = false;
    agent->isStopped = true;
    SetWalking(false);
    StartRoutine(StartMovingAgain());
}

Routine EnemyController::StartMovingAgain() {
    const float wait = idleTime;
    co_await Seconds(wait);
    isIdle = false;
    if (agent) agent->isStopped = false;
    GoToDestination();
}

void EnemyController::SetDestinationAfter_Drop(SceneObject* position) {
    if (isPlayerDetected || !HasParts()) return;
    if (!position) {
        Error("SetDestinationAfter_Drop without a place");
        return;
    }
    agent->SetDestination(position->Position());
    agent->speed = agentSpeed;
    SetWalking(true);
}

void EnemyController::OnTriggerEnter(Collider& other) {
    if (other.Tag() == "IdleWayPoint") {
        if (!isPlayerDetected) GoIdle();
    } else if (other.Tag() == "WalkWayPoint") {
        GoToDestination();
    }
}

// --- per frame: arrival, catch, look-at --------------------------------------------

void EnemyController::OnFrame() {
    if (!HasParts()) return;
    if (!isIdle && !isPlayerDetected && !agent->PathPending() &&
        agent->RemainingDistance() < kArrivalDistance)
        GoToDestination();

    GameManager* gm = GameManager::instance.Get();
    if (!gm) return; // reported by Initialize
    if (isPlayerDetected && !gm->isGameOver && target &&
        Distance(target->Position(), Object().Position()) < kCatchDistance)
        CatchPlayer(*gm);

    if (gm->isGameOver) {
        PlayerHandler* player = gm->playerHandler.Get();
        if (player && lookAtTransform) {
            player->Object().LookAt(lookAtTransform->Position());
        } else if (!reportedLookAt_) {
            Error(player ? "no lookAtTransform to hold the player's view on"
                         : "no GameManager playerHandler to turn");
            reportedLookAt_ = true;
        }
    }
}

void EnemyController::CatchPlayer(GameManager& gm) {
    if (UIManager* ui = UIManager::instance.Get(); ui && ui->playerControls)
        ui->playerControls->SetActive(false);
    else
        Error("no UIManager playerControls to hide at the catch");

    PlayerHandler* player = gm.playerHandler.Get();
    if (player) player->Object().LookAt(Object().Position());
    Object().LookAt(target->Position());

    agent->isStopped = true;
    agent->speed = 0;
    animator->SetBool("Walk", false);
    animator->SetBool("Idle", false);
    animator->SetTrigger("Attack");
    gm.isGameOver = true;

    if (player && player->_rigidBody)
        player->_rigidBody->SetKinematic(true);
    else
        Error("no player rigid body to freeze at the catch");
    StartRoutine(gm.WatchVideoAfterSomeSeconds(kWatchVideoDelay));
}

// --- sight -------------------------------------------------------------------------

Routine EnemyController::StartRayCast_Coroutine() {
    co_await Seconds(waitForSeconds_RayCastMiddle);
    RayCast(rayCastPosition_Middle.Get());
    co_await Seconds(waitForSeconds_RayCastRight);
    RayCast(rayCastPosition_Right.Get());
    co_await Seconds(waitForSeconds_RayCastLeft);
    RayCast(rayCastPosition_Left.Get());
    frontLoop_ = StartRoutine(StartRayCast_Coroutine());
}

Routine EnemyController::StartRayCast_Coroutine_Back() {
    co_await Seconds(waitForSeconds_Back);
    RayCast(rayCastPosition_Back_Middle.Get());
    co_await Seconds(waitForSeconds_Back);
    RayCast(rayCastPosition_Back_Right.Get());
    co_await Seconds(waitForSeconds_Back);
    RayCast(rayCastPosition_Back_Left.Get());
    backLoop_ = StartRoutine(StartRayCast_Coroutine_Back());
}

void EnemyController::RayCast(SceneObject* startPos) {
    if (!startPos) {
        if (!reportedOrigin_) Error("a sight ray origin is missing");
        reportedOrigin_ = true;
        return;
    }
    ++sightRays_;
    RaycastHit hit;
    PhysicsWorld* physics = Service<PhysicsWorld>();
    if (!physics ||
        !physics->Raycast(startPos->Position(), startPos->Forward(), rayCastDistance,
                          detectionLayer, hit) ||
        !hit.collider)
        return;

    const std::string& tag = hit.collider->Tag();
    if (tag == "Player") {
        target = hit.object;
        if (!isPlayerDetected) {
            isPlayerDetected = true;
            if (GameManager* gm = GameManager::instance.Get(); gm && gm->laughing_AudioSource)
                gm->laughing_AudioSource->Play();
            else
                Error("no GameManager laughing_AudioSource");
            followStep_ = StartRoutine(FollowPlayer());
            StartRoutine(CheckDistanceBTW_Enemy_And_Target());
            if (animator) animator->SetTrigger("Run");
        }
    } else if (tag == "Door") {
        doorController = hit.object->GetComponent<DoorController>();
        if (doorController) {
            doorController->isEnemy = true;
            doorController->DoorOpen();
        }
    }
}

// --- chase and give-up -------------------------------------------------------------

Routine EnemyController::FollowPlayer() {
    if (!isPlayerDetected) co_return;
    co_await Seconds(kChaseStep);
    // The flag is not tested again: a retry during the wait still sends this one step.
    SceneObject* player = target.Get();
    if (!player || !agent) {
        Error("the chase lost its target");
        co_return;
    }
    agent->speed = agentRunningSpeed;
    agent->SetDestination(player->Position());
    Log::Info("Player Detected Follow Coroutine");
    followStep_ = StartRoutine(FollowPlayer());

    NavPath path;
    if (!agent->CalculatePath(player->Position(), path)) GiveUp(); // invalid; partial goes on
}

Routine EnemyController::CheckDistanceBTW_Enemy_And_Target() {
    co_await Seconds(kGiveUpCheck);
    SceneObject* player = target.Get();
    if (player &&
        Distance(player->Position(), Object().Position()) > distanceBTWPlayerandEnemy_X_Axis)
        GiveUp();
}

void EnemyController::GiveUp() {
    StopRoutine(followStep_);
    isPlayerDetected = false;
    GoIdle();
}

// --- the blow ----------------------------------------------------------------------

void EnemyController::PlayHitSound() {
    if (GameManager* gm = GameManager::instance.Get(); gm && gm->hit_AudioSource)
        gm->hit_AudioSource->Play();
    else
        Error("no GameManager hit_AudioSource");
    if (!slapParticleSystem) {
        Error("no slapParticleSystem");
        return;
    }
    SceneObject& slap = slapParticleSystem->Object();
    if (!slap.ActiveInHierarchy()) slap.SetActive(true);
    slapParticleSystem->Play();
}

void EnemyController::Reflect(TypeBuilder<EnemyController>& t) {
    t.Field("agent", &EnemyController::agent)
        .Field("animator", &EnemyController::animator)
        .Field("slapParticleSystem", &EnemyController::slapParticleSystem)
        .Field("lookAtTransform", &EnemyController::lookAtTransform)
        .Field("agentSpeed", &EnemyController::agentSpeed)
        .Field("agentRunningSpeed", &EnemyController::agentRunningSpeed)
        .Field("idleTime", &EnemyController::idleTime)
        .Field("rayCastDistance", &EnemyController::rayCastDistance)
        .Field("rayCastDistance_Back", &EnemyController::rayCastDistance_Back)
        .Field("distanceBTWPlayerandEnemy_X_Axis",
               &EnemyController::distanceBTWPlayerandEnemy_X_Axis)
        .Field("distanceBTWPlayerandEnemy_Y_Axis",
               &EnemyController::distanceBTWPlayerandEnemy_Y_Axis)
        .Field("patrolPoints", &EnemyController::patrolPoints)
        .Field("rayCastPosition_Right", &EnemyController::rayCastPosition_Right)
        .Field("rayCastPosition_Middle", &EnemyController::rayCastPosition_Middle)
        .Field("rayCastPosition_Left", &EnemyController::rayCastPosition_Left)
        .Field("rayCastPosition_Back_Right", &EnemyController::rayCastPosition_Back_Right)
        .Field("rayCastPosition_Back_Middle", &EnemyController::rayCastPosition_Back_Middle)
        .Field("rayCastPosition_Back_Left", &EnemyController::rayCastPosition_Back_Left)
        .Field("isBackRayCast", &EnemyController::isBackRayCast)
        .Field("detectionLayer", &EnemyController::detectionLayer)
        .Field("destinationPoint", &EnemyController::destinationPoint)
        .Field("isIdle", &EnemyController::isIdle)
        .Field("isPlayerDetected", &EnemyController::isPlayerDetected)
        .Field("doorController", &EnemyController::doorController)
        .Field("target", &EnemyController::target)
        .Op("SetDestinationAtStart", &EnemyController::SetDestinationAtStart)
        .Op("SetDestinationAfter_Drop", &EnemyController::SetDestinationAfter_Drop)
        .Op("PlayHitSound", &EnemyController::PlayHitSound);
}

} // namespace sneak::game
