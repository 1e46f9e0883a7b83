#pragma once

#include "game/ai/HouseOwner.hpp"
#include "game/core/Manager.hpp"
#include "platform/object/CallbackList.hpp"

#include <vector>

namespace sneak {
class AudioSource;
}

namespace sneak::game {

// The house owner of the scripted-sequence activities: the stored activity picks its
// patrol, it owns its sounds and game-over flag, finds the player through the hub and
// reports the failure through OnFail instead of the rewarded-video offer.
class EnemyController2 : public HouseOwner, public Manager<EnemyController2> {
public:
    using LevelPatrolPoints = HouseOwner::LevelPatrolPoints;

    Ref<AudioSource> hit_AudioSource;
    Ref<AudioSource> laughing_AudioSource;
    CallbackList OnFail;
    bool isgameover = false;

    void OnFirstFrame() override; // singleton step, then Initialize()

    static void Reflect(TypeBuilder<EnemyController2>& t);

protected:
    bool PatrolIndex(int& index) override;
    void PlayLaugh() override;
    bool* GameOverFlag() override { return &isgameover; }
    SceneObject* CaughtPlayer(std::string& missing) override;
    RigidBody* CaughtBody() override;
    void PlayHit() override;
    void AfterHit() override { OnFail.Invoke(); }
};

} // namespace sneak::game
