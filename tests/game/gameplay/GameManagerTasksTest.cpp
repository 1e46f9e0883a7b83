/*
 * Drives GameManager's pick-up, drop, perform-task and door handlers directly in a loaded house
 * and checks flags, visible objects, panels and time scale. TaskHouse starts a chosen level and
 * hands out the manager and the player; each test then sets the aimed object on the player, calls
 * a handler and reads the scene back. Results that could arrive late are checked only after game
 * time has been advanced. The tables of carried kinds and refused actions each run through one
 * test body.
 */
#include "game/ai/DoorController.hpp"
#include "game/core/Keys.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/InteractableObjects.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

using game::GameManager;
using game::InteractableObjects;
using game::PlayerHandler;

// The house of the task scenarios, in play at the given level; the handlers are called
// directly with the aimed objects set by hand.
class TaskHouse {
public:
    // The level number goes into the store before the fixture loads, so it is already there when
    // the first frame runs. The objective is confirmed last, because the game is held until then
    // and timed effects would not progress.
    explicit TaskHouse(int level) {
        engine->GetStore().SetInt(game::Keys::SelectedLevelNumber, level);
        engine.LoadFixture("tasks_house");
        engine.Frames(1);
        gm = GameManager::instance.Get();
        player = engine.Find("Player")->GetComponent<PlayerHandler>();
        gm->ObjectiveOKButton();
    }
    SceneObject* Find(const std::string& path) { return engine.Find(path); }
    bool Active(const std::string& path) { return Find(path)->ActiveInHierarchy(); }
    InteractableObjects* Marker(const std::string& path) {
        return Find(path)->GetComponent<InteractableObjects>();
    }
    // What the perform-task button would act on.
    void Carry(const std::string& item, bool PlayerHandler::*flag) {
        // Sets the remembered marker and the carry flag without going through the pick-up, so the
        // item stays visible in its level and no pick-up panel or sound gets in the way of the
        // task under test.
        gm->currentInteractableObjects = Marker(item);
        player->*flag = true;
    }

    // Owns the scene that gm and player point into, so neither pointer may be used after the
    // TaskHouse is gone.
    TestEngine engine;
    GameManager* gm = nullptr;
    PlayerHandler* player = nullptr;
};

// Every carried kind through the pick-up and the drop: its own flag and in-hand model,
// and the task-complete panel for all but the key and the spikes.
struct CarryCase {
    const char* what;
    int level;
    const char* item;
    // A pointer to member lets a row name the flag it expects, which the test reads with ->* on
    // the live player.
    bool PlayerHandler::*flag;
    const char* model;
    bool raisesPanel;
};
void PrintTo(const CarryCase& c, std::ostream* os) {
    *os << c.what;
}

class CarryTest : public ::testing::TestWithParam<CarryCase> {};

TEST_P(CarryTest, PickUpAndDropFollowTheKind) {
    const CarryCase& c = GetParam();
    TaskHouse house(c.level);
    // Level 2 with "Scissor" gives "Levels/Level2/Scissor".
    const std::string item = std::string("Levels/Level") + std::to_string(c.level) + "/" + c.item;
    house.player->currentObjectInHand = house.Find(item);

    house.gm->PickUp_InteractableObjects();
    EXPECT_TRUE(house.player->*c.flag);
    EXPECT_TRUE(house.Active(c.model));
    EXPECT_FALSE(house.Active(item));
    EXPECT_TRUE(house.Active("UIManager/PlayerControls/Drop"));
    // The laptop is the one kind that also shows a drop place in the house while it is carried;
    // for the other eight rows that object must stay hidden.
    EXPECT_EQ(house.Active("House/DropLaptop"), c.flag == &PlayerHandler::isLaptop);
    // The panel is looked for after 1.1 seconds of game time, which also gives a wrongly raised
    // panel time to show up in the key and spikes rows.
    house.engine.Advance(1.1);
    EXPECT_EQ(house.Active("UIManager/TaskCompletePnl"), c.raisesPanel);
    // A raised panel holds the game at time scale 0; without one the game keeps running at 1.
    EXPECT_EQ(Time::TimeScale(), c.raisesPanel ? 0.0f : 1.0f);
    if (c.raisesPanel) house.gm->ShowAd();

    house.gm->Drop_InteractableObjects();
    EXPECT_FALSE(house.player->*c.flag);
    EXPECT_FALSE(house.Active(c.model));
    EXPECT_TRUE(house.Active(item));
    EXPECT_FALSE(house.Active("UIManager/PlayerControls/Drop"));
    const Vec3 at = house.Find("Player/DropPosition")->Position();
    const Vec3 lies = house.Find(item)->Position();
    // The item must come back at the player's drop position and not where it was picked up. The
    // distance is compared with a small tolerance because positions are floats.
    EXPECT_NEAR((lies - at).Length(), 0, 1e-4f);
    EXPECT_EQ(house.gm->currentInteractableObjects.Get(), house.Marker(item))
        << "the dropped kind is remembered";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CarryTest,
    ::testing::Values(
        CarryCase{"key", 0, "Key", &PlayerHandler::isMainDoorKey, "Player/Camera/Hand/Key", false},
        CarryCase{"spikes", 1, "Spikes", &PlayerHandler::isSofaSpike, "Player/Camera/Hand/Spikes",
                  false},
        CarryCase{"scissor", 2, "Scissor", &PlayerHandler::isScissor, "Player/Camera/Hand/Scissor",
                  true},
        CarryCase{"laptop", 3, "Laptop", &PlayerHandler::isLaptop, "Player/Camera/Hand/Laptop",
                  true},
        CarryCase{"lighter", 4, "Lighter", &PlayerHandler::isLighter, "Player/Camera/Hand/Lighter",
                  true},
        CarryCase{"oil can", 5, "OilCan", &PlayerHandler::isCan, "Player/Camera/Hand/OilCan", true},
        CarryCase{"cake", 6, "Cake", &PlayerHandler::isBirthDayCake, "Player/Camera/Hand/Cake",
                  true},
        CarryCase{"hammer", 7, "Hammer", &PlayerHandler::isHammer, "Player/Camera/Hand/Hammer",
                  true},
        CarryCase{"bag", 8, "Bag", &PlayerHandler::isBag, "Player/Camera/Hand/Bag", true}));

// In both cases no flag may be set, the Drop button stays hidden and the pick-up sound stays
// silent. The floor must also remain visible, since a pick-up hides the object it takes.
TEST(CarryEdgeTest, AHandWithNothingAimedAtOrAnUnmarkedObjectDoesNothing) {
    for (const char* aimed : {"", "House/Floor"}) {
        TaskHouse house(4);
        if (*aimed) house.player->currentObjectInHand = house.Find(aimed);
        house.gm->PickUp_InteractableObjects();
        EXPECT_FALSE(house.player->CarriesAnything()) << aimed;
        EXPECT_FALSE(house.Active("UIManager/PlayerControls/Drop")) << aimed;
        EXPECT_FALSE(
            house.Find("GameManager/Audio/PickUpDrop")->GetComponent<AudioSource>()->IsPlaying())
            << aimed;
        if (*aimed) {
            EXPECT_TRUE(house.Active(aimed));
        }
    }
}

// The dress is something to use an item on, so it has no carry flag. It still disappears, and the
// wait of 1.1 seconds, as in CarryTest, shows that no panel follows later.
TEST(CarryEdgeTest, PickingUpATargetKindCarriesNothingButTakesItAway) {
    TaskHouse house(4);
    house.player->currentObjectInHand = house.Find("Levels/Level4/Dress");
    house.gm->PickUp_InteractableObjects();
    EXPECT_FALSE(house.player->CarriesAnything());
    EXPECT_FALSE(house.Active("Levels/Level4/Dress"));
    house.engine.Advance(1.1);
    EXPECT_FALSE(house.Active("UIManager/TaskCompletePnl"));
}

// Actions that must leave the level in play: no effect, controls kept, countdown on.
struct NoTaskCase {
    const char* what;
    int level;
    const char* carried; // marker of the item picked up last; null: none
    // Read only when carried is set, so the row with nothing picked up can leave it null.
    bool PlayerHandler::*flag;
    const char* pointed; // null: nothing aimed at
};
void PrintTo(const NoTaskCase& c, std::ostream* os) {
    *os << c.what;
}

class NoTaskTest : public ::testing::TestWithParam<NoTaskCase> {};

TEST_P(NoTaskTest, LeavesTheLevelInPlay) {
    const NoTaskCase& c = GetParam();
    TaskHouse house(c.level);
    if (c.carried) house.Carry(c.carried, c.flag);
    house.player->secondaryItem = c.pointed ? house.Find(c.pointed) : nullptr;
    house.gm->PerformTask();
    EXPECT_FALSE(house.gm->isTaskDone);
    EXPECT_TRUE(house.Active("UIManager/PlayerControls"));
    EXPECT_TRUE(house.Active("HouseOwner"));
    // A kinematic lock is one that has not been dropped, so this shows that the main door was not
    // opened.
    EXPECT_TRUE(house.Find("House/MainDoorLock")->GetComponent<RigidBody>()->IsKinematic());
    // The won dialogue could come with a delay, so its absence is checked only after 3.5 seconds.
    house.engine.Advance(3.5);
    EXPECT_FALSE(house.Active("UIManager/WonDialogue"));
}

INSTANTIATE_TEST_SUITE_P(
    Refused, NoTaskTest,
    ::testing::Values(
        NoTaskCase{"main door without the key", 0, "Levels/Level2/Scissor",
                   &PlayerHandler::isScissor, "House/MainDoorLock"},
        NoTaskCase{"main door with nothing picked up", 0, nullptr, nullptr, "House/MainDoorLock"},
        NoTaskCase{"placing on nothing", 1, "Levels/Level1/Spikes", &PlayerHandler::isSofaSpike,
                   nullptr},
        NoTaskCase{"placing on an unmarked object", 1, "Levels/Level1/Spikes",
                   &PlayerHandler::isSofaSpike, "House/Floor"},
        NoTaskCase{"using on an unmarked object", 7, "Levels/Level7/Hammer",
                   &PlayerHandler::isHammer, "House/Floor"},
        // Only the level's own target, with its own item, does anything.
        NoTaskCase{"using on nothing", 4, "Levels/Level4/Lighter", &PlayerHandler::isLighter,
                   nullptr},
        NoTaskCase{"the lock in a level that is not the key's", 4, "Levels/Level4/Lighter",
                   &PlayerHandler::isLighter, "House/MainDoorLock"},
        NoTaskCase{"placing on the lock", 1, "Levels/Level1/Spikes", &PlayerHandler::isSofaSpike,
                   "House/MainDoorLock"},
        NoTaskCase{"another level's item on the level's target", 2, "Levels/Level4/Lighter",
                   &PlayerHandler::isLighter, "Levels/Level2/Dress"},
        NoTaskCase{"the key on another level's target", 0, "Levels/Level0/Key",
                   &PlayerHandler::isMainDoorKey, "Levels/Level4/Dress"}));

// Using the door first leaves the door's marker remembered. If the hammer acted on that stale
// marker instead of the object now aimed at, the door handle would be affected and the TV's marker
// would remain.
TEST(TaskTest, TheHammerOnlyBreaksTheTargetAimedAtInThisAction) {
    TaskHouse house(7);
    // The door button records the door's marker as the last one used.
    house.player->secondaryItem = house.Find("House/KitchenDoor");
    // Must run before the hammer is carried and the TV is aimed at, since the test depends on an
    // earlier action having recorded another object.
    house.gm->Open_Close_Door();
    house.Carry("Levels/Level7/Hammer", &PlayerHandler::isHammer);
    house.player->secondaryItem = house.Find("Levels/Level7/TV");
    house.gm->PerformTask();
    EXPECT_TRUE(house.gm->isTaskDone);
    EXPECT_TRUE(house.Active("House/KitchenDoor/Handle"));
    EXPECT_FALSE(house.Active("Levels/Level7/TV/Marker"));
    EXPECT_TRUE(house.Active("House/GlassEffect"));
}

TEST(DoorButtonTest, ThePlayerTakesTheDoorOverFromTheOwner) {
    TaskHouse house(4);
    auto* door = house.Find("House/KitchenDoor")->GetComponent<game::DoorController>();
    // Puts the door in the owner's hands first, so that the cleared flag below is a result of the
    // button and not the initial state.
    door->isEnemy = true;
    house.player->secondaryItem = house.Find("House/KitchenDoor");
    house.gm->Open_Close_Door();
    EXPECT_FALSE(door->isEnemy);
    EXPECT_TRUE(door->isOpen);
    EXPECT_EQ(house.gm->doorController.Get(), door);
}

// The dress has a marker but is not a door: the marker is still recorded, while doorController
// stays null. The broken door gets as far as the controller lookup, which fails with a logged
// error that names the object's path.
TEST(DoorButtonTest, ANonDoorOrADoorWithoutControllerChangesNothing) {
    TaskHouse house(4);
    house.player->secondaryItem = house.Find("Levels/Level4/Dress");
    house.gm->Open_Close_Door();
    EXPECT_EQ(house.gm->secondaryInterctableObject.Get(), house.Marker("Levels/Level4/Dress"));
    EXPECT_EQ(house.gm->doorController.Get(), nullptr);

    // Drops earlier messages so that the error found below can only come from the next call.
    Log::ClearCaptured();
    house.player->secondaryItem = house.Find("House/BrokenDoor");
    house.gm->Open_Close_Door();
    EXPECT_EQ(house.gm->doorController.Get(), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "GameManager.Open_Close_Door: the door "
                                               "\"House/BrokenDoor\" has no DoorController"));
}

} // namespace
} // namespace sneak::test
