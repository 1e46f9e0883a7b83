/*
 * Lists a level's settings for reflection, pairing each member with a string name.
 */
#include "game/gameplay/LevelHandler.hpp"

namespace sneak::game {

void LevelHandler::Reflect(TypeBuilder<LevelHandler>& t) {
    // The strings are separate from the member names, so renaming a member leaves its registered
    // name as it was. A setting added to the class is not registered until it gets a line here.
    t.Field("objectiveText", &LevelHandler::objectiveText)
        .Field("hint", &LevelHandler::hint)
        .Field("time", &LevelHandler::time)
        .Field("taskType", &LevelHandler::taskType)
        .Field("cutScene", &LevelHandler::cutScene)
        .Field("waitAtStartCutScene", &LevelHandler::waitAtStartCutScene)
        .Field("cutSceneTime", &LevelHandler::cutSceneTime)
        .Field("ownerBackRays", &LevelHandler::ownerBackRays)
        .Field("ownerWalkSpeed", &LevelHandler::ownerWalkSpeed)
        .Field("ownerRunSpeed", &LevelHandler::ownerRunSpeed)
        .Field("ownerSight", &LevelHandler::ownerSight)
        .Field("ownerIdleTime", &LevelHandler::ownerIdleTime)
        .Field("ownerGiveUpDistance", &LevelHandler::ownerGiveUpDistance)
        .Field("itemHiddenIn", &LevelHandler::itemHiddenIn);
}

} // namespace sneak::game
