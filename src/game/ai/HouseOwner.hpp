#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/reflect/DataRecord.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace sneak {
class Animator;
class NavAgent;
class ParticleEffect;
class Collider;
class RigidBody;
} // namespace sneak

namespace sneak::game {

class DoorController;

// The house owner's patrol, pauses, drop diversions, sight rays, chase, give-up and
// catch, shared by both owners. What tells them apart (where the patrol list, the
// sounds, the game-over flag and the player come from, and what follows the catch and
// the blow) is the table of hooks at the end.
class HouseOwner : public Component {
public:
    // One level's patrol points, in walking order.
    struct LevelPatrolPoints {
        std::vector<Ref<SceneObject>> patrolPoints;
    };

    Ref<NavAgent> agent;
    Ref<Animator> animator;
    Ref<ParticleEffect> slapParticleSystem;
    Ref<SceneObject> lookAtTransform;
    float agentSpeed = 0;
    float agentRunningSpeed = 0;
    float idleTime = 0;
    float rayCastDistance = 0;
    float rayCastDistance_Back = 0;
    float distanceBTWPlayerandEnemy_X_Axis = 15;
    float distanceBTWPlayerandEnemy_Y_Axis = 7.34f;
    std::vector<LevelPatrolPoints> patrolPoints;
    Ref<SceneObject> rayCastPosition_Right, rayCastPosition_Middle, rayCastPosition_Left;
    Ref<SceneObject> rayCastPosition_Back_Right, rayCastPosition_Back_Middle,
        rayCastPosition_Back_Left;
    bool isBackRayCast = false;
    // Shown over his head while he chases the player; optional.
    Ref<SceneObject> alertSign;
    LayerMask detectionLayer;
    int destinationPoint = 0;
    bool isIdle = false;
    bool isPlayerDetected = false;
    Ref<DoorController> doorController;
    Ref<SceneObject> target;

    void OnFrame() override; // arrival test, catch test, look-at while over
    void OnTriggerEnter(Collider& other) override;

    void SetDestinationAtStart();
    // Back where he stood and facing as he did when the level began, patrolling from the
    // start of his list, with no chase, give-up check or pause pending.
    void ResetToStart();
    void SetDestinationAfter_Drop(SceneObject* position);
    void PlayHitSound();

    // Sight rays this owner has cast, front and back; for benchmarks.
    uint64_t SightRayCount() const { return sightRays_; }

    // The fields and operations both owners show to scene data and scripts.
    template <class T>
    static void ReflectOwner(TypeBuilder<T>& t);

protected:
    void Initialize();
    void Error(const std::string& what) const;

    // --- the differences between the owners ------------------------------------------
    // The patrol list's index; false (reported) when there is none to read.
    virtual bool PatrolIndex(int& index) = 0;
    virtual void PlayLaugh() = 0;
    // The game-over flag the catch test reads and the catch sets; null when there is
    // nothing to read it from (reported by the set-up).
    virtual bool* GameOverFlag() = 0;
    // The player the catch freezes and turns, and the error when there is none.
    virtual SceneObject* CaughtPlayer(std::string& missing) = 0;
    virtual RigidBody* CaughtBody() = 0;
    virtual void BeforeCatch() {}
    virtual void AfterCatch() {}
    virtual void PlayHit() = 0;
    virtual void AfterHit() {}
    // He has just seen the player, or has just given up the chase.
    virtual void Spotted() {}
    virtual void GaveUp() {}

private:
    void GoToDestination();
    void GoIdle();
    Routine StartMovingAgain();
    Routine StartRayCast_Coroutine();
    Routine StartRayCast_Coroutine_Back();
    void RayCast(SceneObject* startPos);
    Routine FollowPlayer();
    Routine CheckDistanceBTW_Enemy_And_Target();
    void GiveUp();
    void CatchPlayer(bool& gameOver);
    void SetWalking(bool walking);
    // Checks the agent and the animator, reporting a missing one once.
    bool HasParts();

    // Waits of the sight loops, set once in Initialize.
    float waitForSeconds_RayCastRight = 0, waitForSeconds_RayCastLeft = 0,
          waitForSeconds_RayCastMiddle = 0, waitForSeconds_Back = 0;
    LevelPatrolPoints currentPatrolPoints;
    // At most one front and one back sight loop per owner, however many patrol steps run.
    RoutineId frontLoop_ = 0, backLoop_ = 0;
    RoutineId followStep_ = 0, giveUpCheck_ = 0, idleWait_ = 0;
    Vec3 startPosition_{};
    Quat startRotation_{};
    uint64_t sightRays_ = 0;

    bool reportedParts_ = false, reportedPatrol_ = false, reportedOrigin_ = false,
         reportedLookAt_ = false;
};

} // namespace sneak::game

namespace sneak {

// Scene data: { "patrolPoints": ["@Points/A", "@Points/B"] }.
template <>
struct FieldTraits<game::HouseOwner::LevelPatrolPoints> {
    static const char* Kind() { return "patrol points"; }
    static bool Load(game::HouseOwner::LevelPatrolPoints& out, const nlohmann::json& j,
                     LoadContext& ctx) {
        DataRecord r(j, ctx, "a patrol list");
        bool ok = r.Read("patrolPoints", out.patrolPoints, true);
        return r.Finish() && ok;
    }
    static void Format(const game::HouseOwner::LevelPatrolPoints& v, std::string& out) {
        FieldTraits<std::vector<Ref<SceneObject>>>::Format(v.patrolPoints, out);
    }
};

} // namespace sneak
