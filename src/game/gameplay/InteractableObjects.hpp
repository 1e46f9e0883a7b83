/*
 * Tags a scene object with the role it plays in a task, either something to carry or the place to
 * use it. The mark holds only this value; FindLevelParts compares it, together with the object's
 * layer, to pick out a level's item and target.
 */
#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>

namespace sneak::game {

// Marks the kind of an object that takes part in an interaction.
class InteractableObjects : public Component {
public:
    enum class ObjectType : int32_t {
        MainDoorKey = 0,
        MainDoorLock = 1,
        Door = 2,
        SofaSpikes = 3,
        SofaSpikePlace = 4,
        Scissor = 5,
        CutDress = 6,
        PlaceLaptop = 7,
        LaptopPickup = 8,
        Lighter = 9,
        FireDress = 10,
        OilCan = 11,
        OilCanPlace = 12,
        Cake = 13,
        ThrowCakePos = 14,
        Hammer = 15,
        HammerPlace = 16,
        Bag = 17,
        ThrowBagPos = 18,
    };

    ObjectType objectType = ObjectType::MainDoorKey;

    static void Reflect(TypeBuilder<InteractableObjects>& t);
};

} // namespace sneak::game

template <>
struct sneak::EnumNames<sneak::game::InteractableObjects::ObjectType> {
    // Names stand in value order with no gaps: index 8 holds "LaptopPickup", whose value is 8. A
    // new kind needs its name at the matching position.
    static constexpr std::array names = {
        "MainDoorKey", "MainDoorLock", "Door",        "SofaSpikes",   "SofaSpikePlace",
        "Scissor",     "CutDress",     "PlaceLaptop", "LaptopPickup", "Lighter",
        "FireDress",   "OilCan",       "OilCanPlace", "Cake",         "ThrowCakePos",
        "Hammer",      "HammerPlace",  "Bag",         "ThrowBagPos"};
};
