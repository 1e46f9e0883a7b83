/*
 * Checks the effects that finished tasks have on the house: doors and lock, glass, spikes, laptop,
 * dress, fire, water, and the thrown cake and bag. A shared fixture loads a scene, runs one frame
 * so that PerfomTasks registers itself, and installs the GameManager by hand. The tests then call
 * one effect at a time and read the scene objects back. The throws also need an aim object on the
 * player, and their speed is read after a further frame.
 */
#include "game/gameplay/PerfomTasks.hpp"
#include "game/ai/DoorController.hpp"
#include "game/gameplay/AddComponents.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/Mesh.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

using game::GameManager;
using game::PerfomTasks;
using game::PlayerHandler;

// The house objects every task changes. The level controller and the player sit on
// inactive objects: only their fields are read here.
constexpr const char* kHouse = R"({ "objects": [
  { "name": "Audio", "children": [
      { "name": "Glass", "components": [ { "type": "AudioSource", "clip": "clip:glass_break" } ] } ] },
  { "name": "GameManager", "active": false, "components": [
      { "type": "GameManager", "playerHandler": "@Player:PlayerHandler",
        "glassBreak_AudioSource": "@Audio/Glass:AudioSource" } ] },
  { "name": "Player", "active": false,
    "transform": { "position": [0, 0, 0] },
    "components": [ { "type": "PlayerHandler", "dropPosition": "@Player/Drop" } ],
    "children": [ { "name": "Drop", "transform": { "position": [1, 2, 3] } } ] },
  { "name": "PerfomTasks", "components": [
      { "type": "PerfomTasks",
        "mainDoorControllers": ["@House/DoorA:DoorController", "@House/DoorB:DoorController"],
        "mainDoorLock": "@House/Lock", "sofaSpikes": "@House/Spikes",
        "hammerGlassEffect": "@House/Glass", "dress": "@House/Dress",
        "actualLaptop": "@House/Laptop", "dressOnFire": "@House/FireA",
        "dressOnFire2": "@House/FireB", "water": "@House/Water",
        "actualOilCan": "@House/OilCan", "waterTexture": "texture:water_spoiled",
        "birthdayCake": "@Cake:RigidBody", "bag": "@Bag:RigidBody" } ] },
  { "name": "House", "children": [
      { "name": "DoorA", "layer": 9, "animator": { "controller": { "parameters": { "Open": false },
          "states": [ { "name": "Closed" } ] } },
        "components": [ { "type": "DoorController", "animator": "@House/DoorA:Animator" } ] },
      { "name": "DoorB", "layer": 9, "animator": { "controller": { "parameters": { "Open": false },
          "states": [ { "name": "Closed" } ] } },
        "components": [ { "type": "DoorController", "animator": "@House/DoorB:Animator" } ] },
      { "name": "Lock", "rigidbody": { "isKinematic": true },
        "transform": { "position": [0, 50, 0] } },
      { "name": "Spikes", "active": false },
      { "name": "Glass", "active": false },
      { "name": "Dress", "children": [
          { "name": "Top" },
          { "name": "Piece", "rigidbody": { "isKinematic": true },
            "transform": { "position": [5, 50, 0] } } ] },
      { "name": "Laptop", "active": false },
      { "name": "FireA", "children": [ { "name": "A" }, { "name": "B" },
                                         { "name": "Fire", "active": false } ] },
      { "name": "FireB", "children": [ { "name": "A" }, { "name": "B" },
                                         { "name": "Fire", "active": false } ] },
      { "name": "Water", "mesh": { "shape": "box", "material": { "mainTexture": "texture:water" } },
        "components": [ { "type": "Animator" } ] },
      { "name": "Tub", "mesh": { "shape": "box", "material": { "mainTexture": "texture:water" } } },
      { "name": "OilCan", "active": false },
      { "name": "PickedCake", "transform": { "rotation": [0, 90, 0] } },
      { "name": "ThrowMark", "transform": { "rotation": [0, -90, 0] } } ] },
  { "name": "Cake", "active": false, "transform": { "position": [0, 40, 0] },
    "rigidbody": { "mass": 2, "useGravity": false },
    "components": [ { "type": "AddComponents" } ],
    "children": [ { "name": "Part", "collider": { "shape": "box" } } ] },
  { "name": "Bag", "active": false, "transform": { "position": [0, 40, 0] },
    "rigidbody": { "mass": 3, "useGravity": false },
    "collider": { "shape": "box" } }
] })";

// Every test gets its own engine and scene, so an effect switched on by one test cannot be seen by
// another.
class PerfomTasksTest : public ::testing::Test {
protected:
    // The order matters: the scene has to be loaded before the frame runs, and the frame has to
    // run before PerfomTasks::instance can be read.
    void SetUp() override {
        DataErrors errors = engine.LoadText(kHouse);
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
        gm = engine.Find("GameManager")->GetComponent<GameManager>();
        // GameManager sits on an inactive object here, so the shared instance is set by the test.
        // The player and the glass sound are wired to its fields.
        GameManager::instance = gm;
        tasks = PerfomTasks::instance.Get();
        ASSERT_NE(tasks, nullptr) << "registers itself on its first frame";
        player = engine.Find("Player")->GetComponent<PlayerHandler>();
        // Scene data cannot switch a component off; the water's animator waits switched off.
        engine.Find("House/Water")->GetComponent<Animator>()->SetEnabled(false);
    }
    bool Active(const char* path) { return engine.Find(path)->ActiveInHierarchy(); }
    // The object must have a RigidBody, as the result of the lookup is used without a null check.
    bool Kinematic(const char* path) {
        return engine.Find(path)->GetComponent<RigidBody>()->IsKinematic();
    }

    TestEngine engine;
    GameManager* gm = nullptr;
    PerfomTasks* tasks = nullptr;
    PlayerHandler* player = nullptr;
};

// Passing true hides the lock and passing false shows it, the reverse of what the argument
// suggests. Callers depend on this direction.
TEST_F(PerfomTasksTest, TheLockSwitchIsInverted) {
    tasks->MainDoorLockEnable_Disable(true);
    EXPECT_FALSE(Active("House/Lock"));
    tasks->MainDoorLockEnable_Disable(false);
    EXPECT_TRUE(Active("House/Lock"));
}

// Both doors start on layer 9 in the scene, so finding 0 on each shows that the whole list was
// processed and not just its first entry.
TEST_F(PerfomTasksTest, MainDoorsLeaveTheDoorLayer) {
    tasks->MainDoorLayer();
    EXPECT_EQ(engine.Find("House/DoorA")->layer, 0);
    EXPECT_EQ(engine.Find("House/DoorB")->layer, 0);
}

// The lock starts kinematic at height 50, where it would hang forever. Opening has to release it
// to physics as well as open both listed doors.
TEST_F(PerfomTasksTest, OpeningTheMainDoorDropsTheLockAndOpensEveryDoor) {
    tasks->OpenMainDoor();
    EXPECT_FALSE(Kinematic("House/Lock"));
    EXPECT_TRUE(engine.Find("House/DoorA")->GetComponent<game::DoorController>()->isOpen);
    EXPECT_TRUE(engine.Find("House/DoorB")->GetComponent<game::DoorController>()->isOpen);
    const float lockY = engine.Find("House/Lock")->Position().y;
    engine.Advance(0.5);
    // With a gravity of 9.81, half a second of free fall covers about 1.2 units, so a margin of
    // 0.5 tells a real fall from a small shift without depending on the exact step size.
    EXPECT_LT(engine.Find("House/Lock")->Position().y, lockY - 0.5f) << "the lock falls";
}

TEST_F(PerfomTasksTest, HammerEffectFollowsItsArgumentAndAlwaysBreaksGlass) {
    auto* glass = engine.Find("Audio/Glass")->GetComponent<AudioSource>();
    for (bool value : {true, false}) {
        // Stops the sound left over from the previous pass; otherwise the pass with false would
        // succeed on the sound started by the pass with true.
        glass->Stop();
        tasks->Enable_Disable_HammerEffect(value);
        EXPECT_EQ(Active("House/Glass"), value);
        EXPECT_TRUE(glass->IsPlaying()) << "value " << value;
    }
}

// Spikes and laptop both start inactive, so seeing them active proves the calls had an effect. The
// spikes are then hidden again to cover the other value of the argument.
TEST_F(PerfomTasksTest, PlacingEffectsShowTheirObjects) {
    tasks->Enable_Disable_SofaSpikes(true);
    tasks->Enable_Disable_Laptop(true);
    EXPECT_TRUE(Active("House/Spikes"));
    EXPECT_TRUE(Active("House/Laptop"));
    tasks->Enable_Disable_SofaSpikes(false);
    EXPECT_FALSE(Active("House/Spikes"));
}

// The piece is found by its place among the children: Top is first and Piece second. Reordering
// the children of the dress would free the wrong one.
TEST_F(PerfomTasksTest, CuttingFreesTheSecondChildOfTheDress) {
    tasks->CutDress();
    EXPECT_FALSE(Kinematic("House/Dress/Piece"));
}

// A and B are there only to put Fire in third place, at index 2. It starts inactive under both
// dresses, so each of them has to be lit by the call.
TEST_F(PerfomTasksTest, FireLightsTheThirdChildOfBothDresses) {
    tasks->SetFireOnDress();
    EXPECT_TRUE(Active("House/FireA/Fire"));
    EXPECT_TRUE(Active("House/FireB/Fire"));
}

// Water and Tub start with the same texture. Giving the spoiled one to Water must leave Tub as it
// was, which would fail if the change were made on something the two share.
TEST_F(PerfomTasksTest, SpoiledWaterChangesOnlyTheWatersOwnRenderer) {
    tasks->ChangeWaterColorWhenOilCanHit();
    EXPECT_TRUE(Active("House/OilCan"));
    // SetUp switched this animator off, so finding it enabled is the work of the call.
    EXPECT_TRUE(engine.Find("House/Water")->GetComponent<Animator>()->Enabled());
    const Texture* spoiled = engine->Textures().Find("water_spoiled");
    EXPECT_EQ(engine.Find("House/Water")->GetComponent<Mesh>()->material.mainTexture, spoiled);
    EXPECT_EQ(engine.Find("House/Tub")->GetComponent<Mesh>()->material.mainTexture,
              engine->Textures().Find("water"));
}

// Both throws start at the drop position; each takes its direction from a different
// object and turns the impulse into a speed through the body's mass.
struct ThrowCase {
    const char* what;
    const char* body;
    const char* aimObject; // the object whose forward axis aims the throw
    bool aimIsPickedItem;  // currentObjectInHand (the cake) or secondaryItem (the bag)
    // Divided by the mass this gives the expected speed: 10 / 2 = 5 for the cake and 15 / 3 = 5
    // for the bag.
    float impulse;
    // Has to match the mass of the body in kHouse, since the expected speed is worked out from
    // this copy.
    float mass;
};
void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.what;
}

// PerfomTasksTest is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ThrowTest : public PerfomTasksTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrowTest, StartsAtTheDropPositionAlongItsAimObject) {
    const ThrowCase& c = GetParam();
    SceneObject* aim = engine.Find(c.aimObject);
    // The decoy fills the reference that this throw should ignore. The two objects are turned by
    // 90 and -90 degrees and so face opposite ways, which means that aiming by the wrong one
    // reverses the velocity and fails the check.
    SceneObject* decoy = engine.Find(c.aimIsPickedItem ? "House/ThrowMark" : "House/PickedCake");
    player->currentObjectInHand = c.aimIsPickedItem ? aim : decoy;
    player->secondaryItem = c.aimIsPickedItem ? decoy : aim;
    // The player's own view points elsewhere again.
    engine.Find("Player")->SetEulerAngles({0, 180, 0});

    if (c.aimIsPickedItem)
        tasks->AddForceToBirthDayCake();
    else
        tasks->AddForceToBag();

    SceneObject* thrown = engine.Find(c.body);
    // Both bodies start inactive at height 40, so the throw has to activate the body as well as
    // move it.
    ASSERT_TRUE(thrown->ActiveInHierarchy());
    // Read before the next frame, because physics then starts to carry the body away from the drop
    // position.
    const Vec3 start = thrown->Position();
    const Vec3 drop = engine.Find("Player/Drop")->Position();
    EXPECT_NEAR((start - drop).Length(), 0, 1e-4f) << c.what;
    engine.Frames(1);
    const Vec3 v = thrown->GetComponent<RigidBody>()->Velocity();
    // Neither body uses gravity, so the velocity after one frame should still be the impulse over
    // the mass along the aim's forward axis, within 0.05 on each axis.
    const Vec3 want = aim->Forward() * (c.impulse / c.mass);
    EXPECT_NEAR(v.x, want.x, 0.05f) << c.what;
    EXPECT_NEAR(v.y, want.y, 0.05f) << c.what;
    EXPECT_NEAR(v.z, want.z, 0.05f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Throws, ThrowTest,
    ::testing::Values(ThrowCase{"cake", "Cake", "House/PickedCake", true, 10, 2},
                      ThrowCase{"bag", "Bag", "House/ThrowMark", false, 15, 3}));

TEST_F(PerfomTasksTest, TheCakeThrowArmsItsBreaking) {
    // The cake takes its direction from the picked item, so this is set before the throw.
    player->currentObjectInHand = engine.Find("House/PickedCake");
    tasks->AddForceToBirthDayCake();
    engine.Frames(2); // past the cake's first frame
    EXPECT_TRUE(engine.Find("Cake")->GetComponent<game::AddComponents>()->Enabled());
}

// SetUp leaves secondaryItem unset, so the bag has no direction. It must stay inactive: giving up
// only after showing it would leave a bag hanging in the scene.
TEST_F(PerfomTasksTest, AThrowWithoutItsAimObjectIsAbandonedWithAnError) {
    Log::ClearCaptured();
    tasks->AddForceToBag(); // no throw target aimed at
    EXPECT_FALSE(Active("Bag"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "PerfomTasks: the aimed throw target is not set"));
}

// Uses its own engine and a scene with just two instances, because the fixture's scene already
// registers one. After a single frame the first is still registered and the second's whole object
// is gone, not only its component.
TEST(PerfomTasksSingletonTest, ASecondInstanceRemovesItsObject) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "First", "components": [ { "type": "PerfomTasks" } ] },
        { "name": "Second", "components": [ { "type": "PerfomTasks" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    engine.Frames(1);
    EXPECT_EQ(PerfomTasks::instance.Get(), engine.Find("First")->GetComponent<PerfomTasks>());
    EXPECT_EQ(engine.Find("Second"), nullptr);
}

} // namespace
} // namespace sneak::test
