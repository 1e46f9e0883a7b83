#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>
#include <string>

namespace sneak::game {

// One prank level's settings; the level controller activates the selected one.
class LevelHandler : public Component {
public:
    enum class TaskType : int32_t {
        OpenMainDoor = 0,
        PlantSpikesInsideSofa = 1,
        CutDress = 2,
        HideLaptop = 3,
        SetFireOnDress = 4,
        RuinBathTime = 5,
        DestroyBirthDayCake = 6,
        DestroyTV = 7,
        ThrowBag = 8,
    };

    std::string objectiveText;
    std::string hint;
    float time = 0;
    TaskType taskType = TaskType::OpenMainDoor;
    Ref<SceneObject> cutScene; // may be absent
    bool waitAtStartCutScene = false;
    float cutSceneTime = 0;
    // The owner also looks behind him in this level.
    bool ownerBackRays = false;
    // The owner's pace and eyes in this level; 0 keeps his own.
    float ownerWalkSpeed = 0;
    float ownerRunSpeed = 0;
    float ownerSight = 0;
    float ownerIdleTime = -1; // below 0 keeps his own
    float ownerGiveUpDistance = 0;
    // The drawer or cupboard door the item lies behind; the player opens it first.
    Ref<SceneObject> itemHiddenIn; // may be absent

    static void Reflect(TypeBuilder<LevelHandler>& t);
};

} // namespace sneak::game

template <>
struct sneak::EnumNames<sneak::game::LevelHandler::TaskType> {
    static constexpr std::array names = {
        "OpenMainDoor", "PlantSpikesInsideSofa", "CutDress",  "HideLaptop", "SetFireOnDress",
        "RuinBathTime", "DestroyBirthDayCake",   "DestroyTV", "ThrowBag"};
};
