/*
 * Supplies the steps that HouseOwner leaves to its subclasses, using the level controller, its
 * player and the UI manager. OnFirstFrame copies the level's tuning into the owner before
 * Initialize runs. The other overrides look the managers up at each call and keep no pointer, so a
 * manager that is absent leads to a logged error, a skipped step or a null result.
 */
#include "game/ai/EnemyController.hpp"

#include "game/ai/HouseOwnerReflect.hpp"
#include "game/core/ComponentHelpers.hpp"

#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/object/World.hpp"

namespace sneak::game {

namespace {
constexpr float kWatchVideoDelay = 6.0f;
}

void EnemyController::OnFirstFrame() {
    ClaimInstance();
    // Each level sets his pace and eyes; later ones have him look behind him as well.
    if (GameManager* gm = GameManager::instance.Get())
        if (const LevelHandler* level = gm->currentLevelHandler.Get()) {
            // A level can only switch the rear rays on; a false flag leaves the owner's own
            // setting.
            if (level->ownerBackRays) isBackRayCast = true;
            if (level->ownerWalkSpeed > 0) agentSpeed = level->ownerWalkSpeed;
            if (level->ownerRunSpeed > 0) agentRunningSpeed = level->ownerRunSpeed;
            if (level->ownerSight > 0) rayCastDistance = level->ownerSight;
            // Zero is a real value here, unlike for the speeds and distances: 0 removes the wait,
            // while a negative number keeps the owner's own idle time.
            if (level->ownerIdleTime >= 0) idleTime = level->ownerIdleTime;
            if (level->ownerGiveUpDistance > 0)
                distanceBTWPlayerandEnemy_X_Axis = level->ownerGiveUpDistance;
        }
    // Must follow the overrides above, so that it starts from the level's values and not the
    // component's defaults.
    Initialize();
}

// On false, index is left unwritten and must not be used.
bool EnemyController::PatrolIndex(int& index) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) {
        Error("no GameManager to read the level from; no patrol");
        return false;
    }
    index = gm->currentLevel;
    return true;
}

void EnemyController::PlayLaugh() {
    if (GameManager* gm = GameManager::instance.Get(); gm && gm->laughing_AudioSource)
        gm->laughing_AudioSource->Play();
    else
        Error("no GameManager laughing_AudioSource");
}

void EnemyController::Spotted() {
    if (UIManager* ui = UIManager::instance.Get()) ui->ShowOwnerCaption("The owner has seen you!");
}

void EnemyController::GaveUp() {
    if (UIManager* ui = UIManager::instance.Get())
        ui->ShowOwnerCaption("The owner gave up looking for you");
}

// Returns the address of the level controller's own flag, so a write through it is seen by the
// whole level. The pointer is good only while that GameManager lives.
bool* EnemyController::GameOverFlag() {
    GameManager* gm = GameManager::instance.Get();
    return gm ? &gm->isGameOver : nullptr;
}

// The reason is written to missing only when the result is null; a missing GameManager and a
// missing player give the same text.
SceneObject* EnemyController::CaughtPlayer(std::string& missing) {
    GameManager* gm = GameManager::instance.Get();
    PlayerHandler* player = gm ? gm->playerHandler.Get() : nullptr;
    if (!player) missing = "no GameManager playerHandler to turn";
    return player ? &player->Object() : nullptr;
}

RigidBody* EnemyController::CaughtBody() {
    GameManager* gm = GameManager::instance.Get();
    PlayerHandler* player = gm ? gm->playerHandler.Get() : nullptr;
    return player ? player->_rigidBody.Get() : nullptr;
}

void EnemyController::BeforeCatch() {
    if (UIManager* ui = UIManager::instance.Get(); ui && ui->playerControls)
        ui->playerControls->SetActive(false);
    else
        Error("no UIManager playerControls to hide at the catch");
}

void EnemyController::AfterCatch() {
    if (GameManager* gm = GameManager::instance.Get())
        StartRoutine(gm->WatchVideoAfterSomeSeconds(kWatchVideoDelay));
}

void EnemyController::PlayHit() {
    if (GameManager* gm = GameManager::instance.Get(); gm && gm->hit_AudioSource)
        gm->hit_AudioSource->Play();
    else
        Error("no GameManager hit_AudioSource");
}

void EnemyController::Reflect(TypeBuilder<EnemyController>& t) {
    ReflectOwner(t);
}

} // namespace sneak::game
