/*
 * Drives a house owner between patrol, pause and chase through isIdle and isPlayerDetected.
 * OnFrame tests for arrival and for the catch, while routines run the sight rays, the chase steps,
 * the give-up check and the pause. A ray that hits the player starts the chase, which leads to
 * GiveUp and a pause or to CatchPlayer, which sets the derived class's game-over flag. Initialize
 * has to run before the patrol starts, because it sets the ray waits and copies the chosen patrol
 * list.
 */
#include "game/ai/HouseOwner.hpp"

#include "game/ai/DoorController.hpp"
#include "platform/anim/Animator.hpp"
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
} // namespace

// --- set-up ------------------------------------------------------------------------

void HouseOwner::Initialize() {
    // A front pass takes 0.05 + 0.1 + 0.05 = 0.2 s, a back pass three times 0.5 = 1.5 s.
    waitForSeconds_RayCastRight = 0.1f;
    waitForSeconds_RayCastLeft = 0.05f;
    waitForSeconds_RayCastMiddle = 0.05f;
    waitForSeconds_Back = 0.5f;
    startPosition_ = Object().Position();
    startRotation_ = Object().Rotation();
    if (!HasParts()) return;
    agent->autoBraking = false;

    int level = 0;
    if (!PatrolIndex(level)) return;
    // The negative test comes first because the cast would turn -1 into a huge index. With 10
    // lists, 0 to 9 pass and 10 is refused; currentPatrolPoints then keeps its old contents.
    if (level < 0 || size_t(level) >= patrolPoints.size()) {
        Error("no patrol points for level " + std::to_string(level) + " (" +
              std::to_string(patrolPoints.size()) + " lists); no patrol");
        return;
    }
    currentPatrolPoints = patrolPoints[size_t(level)];
}

void HouseOwner::Error(const std::string& what) const {
    Log::Error(std::string(TypeName()) + " \"" + Object().Path() + "\": " + what);
}

bool HouseOwner::HasParts() {
    if (agent && animator) return true;
    // Once: the per-frame step would repeat it sixty times a second.
    if (!reportedParts_) Error(agent ? "no animator" : "no agent");
    reportedParts_ = true;
    return false;
}

// Keeps exactly one of the two flags true; CatchPlayer alone clears both, for the attack.
void HouseOwner::SetWalking(bool walking) {
    animator->SetBool("Walk", walking);
    animator->SetBool("Idle", !walking);
}

// --- patrol ------------------------------------------------------------------------

void HouseOwner::SetDestinationAtStart() {
    GoToDestination();
}

void HouseOwner::ResetToStart() {
    // Pending routines go first: a leftover pause would call GoToDestination a second time, and a
    // leftover chase step could send the agent off again. The sight loops are left running.
    StopRoutine(followStep_);
    StopRoutine(giveUpCheck_);
    StopRoutine(idleWait_);
    isPlayerDetected = false;
    isIdle = false;
    target = {};
    if (alertSign) alertSign->SetActive(false);
    destinationPoint = 0;
    if (agent) {
        agent->ResetPath();
        agent->Warp(startPosition_);
    }
    // Set on the object as well, so that an owner without an agent also returns to his place.
    Object().SetPosition(startPosition_);
    Object().SetRotation(startRotation_);
    // With the flags cleared this sends him to point 0 and moves destinationPoint on to the next.
    GoToDestination();
}

void HouseOwner::GoToDestination() {
    if (!HasParts()) return;
    // During a chase the patrol step is skipped, but the sight loops below are still started if
    // they are not running.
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
        // destinationPoint names the point to visit next, not the one being walked to. With three
        // points it runs 0, 1, 2, 0. The range test above has proved the list non-empty, so the
        // modulo never divides by zero.
        destinationPoint = (destinationPoint + 1) % int(points.size());
        SetWalking(true);
    }
    if (!IsRoutineRunning(frontLoop_)) frontLoop_ = StartRoutine(StartRayCast_Coroutine());
    if (isBackRayCast && !IsRoutineRunning(backLoop_))
        backLoop_ = StartRoutine(StartRayCast_Coroutine_Back());
}

void HouseOwner::GoIdle() {
    if (!HasParts()) return;
    // isIdle keeps the arrival test in OnFrame from sending him on during the pause;
    // StartMovingAgain clears it after idleTime.
    isIdle = true;
    isPlayerDetected = false;
    agent->isStopped = true;
    SetWalking(false);
    idleWait_ = StartRoutine(StartMovingAgain());
}

Routine HouseOwner::StartMovingAgain() {
    const float wait = idleTime;
    co_await Seconds(wait);
    isIdle = false;
    // Tested again because the reference may have emptied during the wait.
    if (agent) agent->isStopped = false;
    GoToDestination();
}

void HouseOwner::SetDestinationAfter_Drop(SceneObject* position) {
    if (isPlayerDetected || !HasParts()) return;
    if (!position) {
        Error("SetDestinationAfter_Drop without a place");
        return;
    }
    // destinationPoint is left alone, so the patrol goes on from there after the drop. If he was
    // walking to point 1, it already holds 2, and 2 is where he goes next.
    agent->SetDestination(position->Position());
    agent->speed = agentSpeed;
    SetWalking(true);
}

void HouseOwner::OnTriggerEnter(Collider& other) {
    if (other.Tag() == "IdleWayPoint") {
        if (!isPlayerDetected) GoIdle();
    } else if (other.Tag() == "WalkWayPoint") {
        GoToDestination();
    }
}

// --- per frame: arrival, catch, look-at --------------------------------------------

void HouseOwner::OnFrame() {
    if (!HasParts()) return;
    // The remaining distance is read only when no path is pending, so a destination that was just
    // set does not count as reached.
    if (!isIdle && !isPlayerDetected && !agent->PathPending() &&
        agent->RemainingDistance() < kArrivalDistance)
        GoToDestination();

    bool* gameOver = GameOverFlag();
    if (!gameOver) return; // reported by Initialize
    // Testing the flag makes the catch happen once until something clears it. A distance of 3.4
    // catches, 3.5 does not.
    if (isPlayerDetected && !*gameOver && target &&
        Distance(target->Position(), Object().Position()) < kCatchDistance)
        CatchPlayer(*gameOver);

    // Also runs in the frame of the catch, since CatchPlayer has just set the flag through the
    // reference. It therefore replaces the player's turn towards the owner with the view of
    // lookAtTransform, and repeats this each frame while the flag stays set.
    if (*gameOver) {
        std::string missing;
        SceneObject* player = CaughtPlayer(missing);
        if (player && lookAtTransform) {
            player->LookAt(lookAtTransform->Position());
        } else if (!reportedLookAt_) {
            Error(player ? "no lookAtTransform to hold the player's view on" : missing);
            reportedLookAt_ = true;
        }
    }
}

void HouseOwner::CatchPlayer(bool& gameOver) {
    BeforeCatch();
    std::string missing;
    SceneObject* player = CaughtPlayer(missing);
    if (player) player->LookAt(Object().Position());
    Object().LookAt(target->Position());

    // A chase step still waiting may write the speed again afterwards, but it does not touch
    // isStopped.
    agent->isStopped = true;
    agent->speed = 0;
    animator->SetBool("Walk", false);
    animator->SetBool("Idle", false);
    animator->SetTrigger("Attack");
    gameOver = true;

    // A missing player and a missing body end in the same error; the flag is already set, so the
    // game is over either way.
    if (RigidBody* body = player ? CaughtBody() : nullptr)
        body->SetKinematic(true);
    else
        Error("no player rigid body to freeze at the catch");
    AfterCatch();
}

// --- sight -------------------------------------------------------------------------

// Each sight loop is one routine for the owner's life: a pass's first wait starts
// where the last ray of the pass before was cast, as a routine started anew would.
Routine HouseOwner::StartRayCast_Coroutine() {
    // Counted from the start of a pass, the rays go out at 0.05 s (middle), 0.15 s (right) and 0.2
    // s (left).
    for (;;) {
        co_await Seconds(waitForSeconds_RayCastMiddle);
        RayCast(rayCastPosition_Middle.Get());
        co_await Seconds(waitForSeconds_RayCastRight);
        RayCast(rayCastPosition_Right.Get());
        co_await Seconds(waitForSeconds_RayCastLeft);
        RayCast(rayCastPosition_Left.Get());
    }
}

Routine HouseOwner::StartRayCast_Coroutine_Back() {
    for (;;) {
        co_await Seconds(waitForSeconds_Back);
        RayCast(rayCastPosition_Back_Middle.Get());
        co_await Seconds(waitForSeconds_Back);
        RayCast(rayCastPosition_Back_Right.Get());
        co_await Seconds(waitForSeconds_Back);
        RayCast(rayCastPosition_Back_Left.Get());
    }
}

void HouseOwner::RayCast(SceneObject* startPos) {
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
        // Refreshed by every ray that hits the player, also during a chase.
        target = hit.object;
        // Only the first sighting raises the alarm; without this test each further hit would start
        // another chase routine and another give-up check.
        if (!isPlayerDetected) {
            isPlayerDetected = true;
            if (alertSign) alertSign->SetActive(true);
            PlayLaugh();
            Spotted();
            followStep_ = StartRoutine(FollowPlayer());
            giveUpCheck_ = StartRoutine(CheckDistanceBTW_Enemy_And_Target());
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

Routine HouseOwner::FollowPlayer() {
    // Each step is a routine of its own that starts its successor, so the destination follows the
    // player about every 0.1 s.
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
    // Stored before the path test so that GiveUp stops this very step. The step tests
    // isPlayerDetected only before its wait and could otherwise still send the agent after the
    // player.
    followStep_ = StartRoutine(FollowPlayer());

    NavPath path;
    if (!agent->CalculatePath(player->Position(), path)) GiveUp(); // invalid; partial goes on
}

Routine HouseOwner::CheckDistanceBTW_Enemy_And_Target() {
    // One check per sighting, not a repeated one. With the default limit of 15, a player 16 away
    // after ten seconds ends the chase, while one 12 away lets it go on. The distance is between
    // the two positions, not along one axis.
    co_await Seconds(kGiveUpCheck);
    SceneObject* player = target.Get();
    if (player &&
        Distance(player->Position(), Object().Position()) > distanceBTWPlayerandEnemy_X_Axis)
        GiveUp();
}

void HouseOwner::GiveUp() {
    StopRoutine(followStep_);
    isPlayerDetected = false;
    if (alertSign) alertSign->SetActive(false);
    GaveUp();
    // The patrol resumes after the pause, at the point destinationPoint already names.
    GoIdle();
}

// --- the blow ----------------------------------------------------------------------

void HouseOwner::PlayHitSound() {
    PlayHit();
    if (slapParticleSystem) {
        SceneObject& slap = slapParticleSystem->Object();
        // An effect under an inactive object would not show, so its own object is switched on
        // before it plays.
        if (!slap.ActiveInHierarchy()) slap.SetActive(true);
        slapParticleSystem->Play();
    } else {
        Error("no slapParticleSystem");
    }
    // Runs even when the particle effect is missing, so what follows the blow does not depend on
    // it.
    AfterHit();
}

} // namespace sneak::game
