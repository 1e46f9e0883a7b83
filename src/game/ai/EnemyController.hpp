#pragma once

#include "game/ai/HouseOwner.hpp"
#include "game/core/Manager.hpp"

namespace sneak::game {

// The house owner of the prank levels, driven by the level controller: its level
// picks the patrol, its sounds, game-over flag and player serve the catch.
class EnemyController : public HouseOwner, public Manager<EnemyController> {
public:
    using LevelPatrolPoints = HouseOwner::LevelPatrolPoints;

    void OnFirstFrame() override; // singleton step, then Initialize()

    static void Reflect(TypeBuilder<EnemyController>& t);

protected:
    bool PatrolIndex(int& index) override;
    void PlayLaugh() override;
    void Spotted() override;
    void GaveUp() override;
    bool* GameOverFlag() override;
    SceneObject* CaughtPlayer(std::string& missing) override;
    RigidBody* CaughtBody() override;
    void BeforeCatch() override;
    void AfterCatch() override;
    void PlayHit() override;
};

} // namespace sneak::game
