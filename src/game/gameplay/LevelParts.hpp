#pragma once

#include "game/gameplay/InteractableObjects.hpp"
#include "game/gameplay/LevelHandler.hpp"

namespace sneak {
class SceneObject;
}

namespace sneak::game {

class PerfomTasks;

// What a level's task needs: the item to carry and the target to use it on.
struct TaskKinds {
    InteractableObjects::ObjectType carried;
    InteractableObjects::ObjectType target;
};
TaskKinds KindsFor(LevelHandler::TaskType type);

// The objects of a level that play its task: the carried item (layer 12) among the
// level's own objects, and the target (layer 14) among them or, for the main door,
// the lock the house holds. Null where the scene lacks one.
struct LevelParts {
    SceneObject* item = nullptr;
    SceneObject* target = nullptr;
};
LevelParts FindLevelParts(const LevelHandler& level, const PerfomTasks* tasks);

constexpr int kCarriedLayer = 12;
constexpr int kTargetLayer = 14;

} // namespace sneak::game
