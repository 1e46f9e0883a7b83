/*
 * Turns a level's task type into the two scene objects that play it. KindsFor maps the task to a
 * carried kind and a target kind, and FindLevelParts searches the level's children for a mark of
 * each kind on the matching layer.
 */
#include "game/gameplay/LevelParts.hpp"

#include "game/gameplay/PerfomTasks.hpp"
#include "platform/object/SceneObject.hpp"

#include <vector>

namespace sneak::game {

using Kind = InteractableObjects::ObjectType;
using Task = LevelHandler::TaskType;

TaskKinds KindsFor(Task type) {
    switch (type) {
    case Task::OpenMainDoor:
        return {Kind::MainDoorKey, Kind::MainDoorLock};
    case Task::PlantSpikesInsideSofa:
        return {Kind::SofaSpikes, Kind::SofaSpikePlace};
    case Task::CutDress:
        return {Kind::Scissor, Kind::CutDress};
    case Task::HideLaptop:
        return {Kind::LaptopPickup, Kind::PlaceLaptop};
    case Task::SetFireOnDress:
        return {Kind::Lighter, Kind::FireDress};
    case Task::RuinBathTime:
        return {Kind::OilCan, Kind::OilCanPlace};
    case Task::DestroyBirthDayCake:
        return {Kind::Cake, Kind::ThrowCakePos};
    case Task::DestroyTV:
        return {Kind::Hammer, Kind::HammerPlace};
    case Task::ThrowBag:
        return {Kind::Bag, Kind::ThrowBagPos};
    }
    // Reached only by a value outside the enum, such as 9, which then counts as the main door
    // task.
    return {Kind::MainDoorKey, Kind::MainDoorLock};
}

namespace {

SceneObject* FindKind(const SceneObject& root, Kind kind, int layer) {
    std::vector<InteractableObjects*> marks;
    root.GetComponentsInChildren(marks, true);
    // Kind and layer must both match, and the first match wins, so a duplicate mark further on is
    // ignored.
    for (InteractableObjects* m : marks)
        if (m->objectType == kind && m->Object().layer == layer) return &m->Object();
    return nullptr;
}

} // namespace

LevelParts FindLevelParts(const LevelHandler& level, const PerfomTasks* tasks) {
    TaskKinds kinds = KindsFor(level.taskType);
    LevelParts parts;
    parts.item = FindKind(level.Object(), kinds.carried, kCarriedLayer);
    parts.target = FindKind(level.Object(), kinds.target, kTargetLayer);
    // The house lock is searched only when the level has no lock of its own and tasks is not null.
    if (!parts.target && level.taskType == Task::OpenMainDoor && tasks)
        if (SceneObject* lock = tasks->mainDoorLock.Get())
            parts.target = FindKind(*lock, kinds.target, kTargetLayer);
    return parts;
}

} // namespace sneak::game
