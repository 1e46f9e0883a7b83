#pragma once

// Play of the real house at its first level with catches in it: every twenty seconds
// the player is put a step in front of the owner, who sees him, chases and catches him;
// two seconds after a catch (or the end of the time) he is sent back to the spawn point
// with the level's time, as the rewarded video does. Called before each frame.

#include "game/ai/EnemyController.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "platform/app/Engine.hpp"
#include "platform/nav/NavMesh.hpp"

namespace sneak {

// Loads "GamePlay" at level 0; false with the errors when it does not load.
inline bool LoadHouseLevel0(Engine& engine, DataErrors& errors) {
    engine.GetStore().SetInt(game::Keys::SelectedLevelNumber, 0);
    return engine.Scenes().LoadNow(game::Scenes::GamePlay, errors);
}

class HouseChase {
public:
    static constexpr int kPlaceEveryFrames = 20 * 60;
    static constexpr int kRetryAfterFrames = 120;

    void Drive(Engine& engine, int frame) {
        game::GameManager* gm = game::GameManager::instance.Get();
        game::EnemyController* owner = game::EnemyController::instance.Get();
        if (!gm || !owner || !gm->playerHandler) return;
        if (gm->isGameOver) { // caught, or the level's time ran out
            if (caughtAt_ < 0) {
                caughtAt_ = frame;
                catches_ += gm->levelTime > 0; // not the end of the time
            }
            if (frame - caughtAt_ > kRetryAfterFrames) {
                gm->RetryAgainAfterWatchedVideo();
                ++retries_;
                caughtAt_ = -1;
            }
            return;
        }
        if (frame / kPlaceEveryFrames == placedIn_) return;
        SceneObject& body = gm->playerHandler->Object();
        // A step in front of him, on the floor (a spot outside the walls waits for the next).
        Vec3 ahead = owner->Object().Position() + owner->Object().Forward() * 3.0f;
        const NavMesh* mesh = engine.Navigation().Mesh();
        Vec3 on;
        if (!gm->playerSpawnPoint || !mesh || !mesh->SamplePosition(ahead, 0.5f, on)) return;
        body.SetPosition({on.x, gm->playerSpawnPoint->Position().y, on.z});
        placedIn_ = frame / kPlaceEveryFrames;
    }

    int Catches() const { return catches_; }
    int Retries() const { return retries_; }

private:
    int caughtAt_ = -1;
    int placedIn_ = -1; // the twenty-second window of the last placement
    int catches_ = 0;
    int retries_ = 0;
};

} // namespace sneak
