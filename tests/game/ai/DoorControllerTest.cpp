/*
 * Drives the door components directly and checks their state, the animator's bools and which audio
 * source sounds. Doors loads one scene with both controllers on a single door, and the two tables
 * run rows of the same shape against the first or the second of them. The single tests cover timed
 * closing, missing parts and DoorRotate. GameManager::instance is static and the first controller
 * takes its sounds through it, so Doors sets it by hand after loading and clears it when it goes.
 */
#include "game/ai/DoorController.hpp"
#include "game/ai/DoorController2.hpp"
#include "game/ai/DoorRotate.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

using game::DoorController;
using game::DoorController2;
using game::DoorRotate;
using game::GameManager;

// One door of each kind. The level controller sits on an inactive object: only its two
// door sources are read.
constexpr const char* kDoors = R"({ "objects": [
  { "name": "Audio", "children": [
      { "name": "Door", "components": [ { "type": "AudioSource", "clip": "clip:door_open" } ] },
      { "name": "Drawer", "components": [ { "type": "AudioSource", "clip": "clip:drawer" } ] },
      { "name": "Own", "components": [ { "type": "AudioSource", "clip": "clip:door_open" } ] } ] },
  { "name": "GameManager", "active": false, "components": [
      { "type": "GameManager", "doorOpen_AudioSource": "@Audio/Door:AudioSource",
        "drawer_AudioSource": "@Audio/Drawer:AudioSource" } ] },
  { "name": "Door", "tag": "TAG",
    "animator": { "controller": { "parameters": { "Open": false }, "states": [ { "name": "Still" } ] } },
    "components": [
      { "type": "DoorController", "animator": "@Door:Animator" },
      { "type": "DoorController2", "animator": "@Door:Animator",
        "doorOpen_AudioSource": "@Audio/Own:AudioSource" } ] },
  { "name": "Rotate",
    "animator": { "controller": { "parameters": { "Door": false, "DoorClose": true },
                                "states": [ { "name": "Still" } ] } },
    "components": [ { "type": "DoorRotate", "anim": "@Rotate:Animator" } ] }
] })";

enum class Sound { None, Door, Drawer, Own, Several };
enum class Op { Open, Close };

struct DoorCase {
    const char* name;
    const char* tag;
    bool isEnemy;
    bool startOpen;
    Op op;
    Sound sound;
    bool endOpen;
};

class Doors {
public:
    explicit Doors(const std::string& tag) {
        std::string text = kDoors;
        // TAG occurs once in the scene text, as the door's tag; the search is case-sensitive and
        // passes over the "tag" key.
        text.replace(text.find("TAG"), 3, tag);
        DataErrors errors = engine.LoadText(text);
        // ASSERT macros return from the function and cannot be used in a constructor, so the
        // failure is recorded and the set-up goes on.
        if (!errors.empty()) ADD_FAILURE() << errors[0].Message();
        engine.Frames(1);
        // The manager sits on an inactive object, so its instance is published here instead of
        // being left to its own start-up.
        GameManager::instance = engine.Find("GameManager")->GetComponent<GameManager>();
        SceneObject* door = engine.Find("Door");
        first = door->GetComponent<DoorController>();
        second = door->GetComponent<DoorController2>();
        animator = door->GetComponent<Animator>();
    }
    // The body runs before the engine member is destroyed, so the static does not outlive the
    // world it points into.
    ~Doors() { GameManager::instance = nullptr; }

    // Sets the state directly instead of calling DoorOpen, so no sound plays and no close routine
    // is pending when the case starts. Both flags change because the controllers share one
    // animator.
    void StartOpen() {
        animator->SetBool("Open", true);
        first->isOpen = second->isOpen = true;
    }
    bool Playing(const char* source) {
        return engine.Find(std::string("Audio/") + source)
            ->GetComponent<AudioSource>()
            ->IsPlaying();
    }
    // Sounds are told apart by source, not by clip, since Door and Own share one. The bools add up
    // as 0 or 1: Door and Own playing together give 2, hence Several, which fails a case that
    // expects a single sound.
    Sound Heard() {
        int n = Playing("Door") + Playing("Drawer") + Playing("Own");
        if (n > 1) return Sound::Several;
        if (Playing("Door")) return Sound::Door;
        if (Playing("Drawer")) return Sound::Drawer;
        if (Playing("Own")) return Sound::Own;
        return Sound::None;
    }

    TestEngine engine;
    DoorController* first = nullptr;
    DoorController2* second = nullptr;
    Animator* animator = nullptr;
};

class DoorControllerCases : public testing::TestWithParam<DoorCase> {};

TEST_P(DoorControllerCases, SoundAndState) {
    const DoorCase& c = GetParam();
    Doors doors(c.tag);
    if (c.startOpen) doors.StartOpen();
    doors.first->isEnemy = c.isEnemy;
    c.op == Op::Open ? doors.first->DoorOpen() : doors.first->DoorClose();
    // No frame runs between the call and this check, so the sound has to start within the call
    // itself.
    EXPECT_EQ(doors.Heard(), c.sound);
    EXPECT_EQ(doors.first->isOpen, c.endOpen);
    EXPECT_EQ(doors.animator->GetBool("Open"), c.endOpen);
}

// The tag picks the sound and isEnemy mutes it, but neither stops the movement: an untagged door
// and one opened with isEnemy set both end open with None. A call that changes nothing is silent.
// The lambda turns the row's name into the test's suffix, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DoorControllerCases,
    testing::Values(
        DoorCase{"DoorOpens", "Door", false, false, Op::Open, Sound::Door, true},
        DoorCase{"OpenDoorStaysSilent", "Door", false, true, Op::Open, Sound::None, true},
        DoorCase{"DoorCloses", "Door", false, true, Op::Close, Sound::Door, false},
        DoorCase{"ClosedDoorStaysSilent", "Door", false, false, Op::Close, Sound::None, false},
        DoorCase{"DrawerOpens", "Drawer", false, false, Op::Open, Sound::Drawer, true},
        DoorCase{"DrawerCloses", "Drawer", false, true, Op::Close, Sound::Drawer, false},
        DoorCase{"UntaggedIsSilent", "Untagged", false, false, Op::Open, Sound::None, true},
        DoorCase{"OwnerOpensSilently", "Door", true, false, Op::Open, Sound::None, true},
        DoorCase{"OwnerClosesSilently", "Door", true, true, Op::Close, Sound::None, false},
        DoorCase{"OwnerClosedStaysClosed", "Door", true, false, Op::Close, Sound::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

class DoorController2Cases : public testing::TestWithParam<DoorCase> {};

TEST_P(DoorController2Cases, SoundAndState) {
    const DoorCase& c = GetParam();
    Doors doors(c.tag);
    if (c.startOpen) doors.StartOpen();
    doors.second->isEnemy = c.isEnemy;
    c.op == Op::Open ? doors.second->DoorOpen() : doors.second->DoorClose();
    EXPECT_EQ(doors.Heard(), c.sound);
    EXPECT_EQ(doors.second->isOpen, c.endOpen);
    EXPECT_EQ(doors.animator->GetBool("Open"), c.endOpen);
    // It never closes by itself.
    doors.engine.Advance(3.5);
    // 3.5 s have passed, longer than the 3 s after which DoorController closes a door opened with
    // isEnemy set.
    EXPECT_EQ(doors.animator->GetBool("Open"), c.endOpen);
}

// Two rules differ from the first table: a Drawer moves in silence, and closing with isEnemy set
// leaves an open door open. The sound comes from the component's own source, so hearing Door here
// is a failure.
INSTANTIATE_TEST_SUITE_P(
    Table, DoorController2Cases,
    testing::Values(
        DoorCase{"DoorOpens", "Door", false, false, Op::Open, Sound::Own, true},
        DoorCase{"DrawerOpensSilently", "Drawer", false, false, Op::Open, Sound::None, true},
        DoorCase{"DoorCloses", "Door", false, true, Op::Close, Sound::Own, false},
        DoorCase{"DrawerClosesSilently", "Drawer", false, true, Op::Close, Sound::None, false},
        DoorCase{"ClosedDoorStaysSilent", "Door", false, false, Op::Close, Sound::None, false},
        DoorCase{"OwnerOpensSilently", "Door", true, false, Op::Open, Sound::None, true},
        DoorCase{"OwnerDoorStaysOpen", "Door", true, true, Op::Close, Sound::None, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every opening by the owner closes the door 3 s after it, whatever happened between.
TEST(DoorControllerTest, OwnerOpeningsCloseThreeSecondsAfterEach) {
    Doors doors("Door");
    DoorController& door = *doors.first;
    door.isEnemy = true;
    door.DoorOpen(); // t = 0
    doors.engine.Advance(1);
    door.DoorOpen(); // t = 1: a second close routine
    // t = 2.9, just short of the first routine's 3 s.
    doors.engine.Advance(1.9);
    EXPECT_TRUE(door.isOpen);
    doors.engine.Advance(0.2); // t = 3.1: the first routine closed it, in silence
    EXPECT_FALSE(door.isOpen);
    EXPECT_EQ(doors.Heard(), Sound::None);

    // The player opens it again; the second routine still closes it, now with the sound.
    door.isEnemy = false;
    // isEnemy counts when the routine fires, not when it started: the one from t = 1 closes with
    // the sound because the flag is now false.
    door.DoorOpen();
    // t = 3.8, before the second routine is due at 4. The wait also outlasts the opening sound, so
    // the Door sound heard at 4.1 is the closing one.
    doors.engine.Advance(0.7);
    EXPECT_EQ(doors.Heard(), Sound::None); // the opening sound is over
    EXPECT_TRUE(door.isOpen);
    doors.engine.Advance(0.3); // t = 4.1
    EXPECT_FALSE(door.isOpen);
    EXPECT_FALSE(doors.animator->GetBool("Open"));
    EXPECT_EQ(doors.Heard(), Sound::Door);
}

TEST(DoorControllerTest, NoLevelControllerIsAnErrorNotACrash) {
    Doors doors("Door");
    // Cleared after Doors has set it, so the scene is complete but the controller finds no
    // manager. The missing sound must not hold the door back.
    GameManager::instance = nullptr;
    Log::ClearCaptured();
    doors.first->DoorOpen();
    EXPECT_TRUE(doors.first->isOpen);
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "DoorController \"Door\": no GameManager doorOpen_AudioSource"));
}

// A door missing its animator or its own source says which and where, and moves only as
// far as it can: without an animator not at all, without a source silently.
TEST(DoorControllerTest, MissingPartsAreNamedErrors) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
      { "name": "Bare", "tag": "Door",
        "components": [ { "type": "DoorController" }, { "type": "DoorController2" } ] },
      { "name": "Mute", "tag": "Door",
        "animator": { "controller": { "parameters": { "Open": false },
                                      "states": [ { "name": "Still" } ] } },
        "components": [ { "type": "DoorController2", "animator": "@Mute:Animator" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    SceneObject* bare = engine.Find("Bare");
    Log::ClearCaptured();
    bare->GetComponent<DoorController>()->DoorOpen();
    bare->GetComponent<DoorController2>()->DoorOpen();
    // The flag stays false, so it does not claim a movement that no animator made.
    EXPECT_FALSE(bare->GetComponent<DoorController>()->isOpen);
    EXPECT_FALSE(bare->GetComponent<DoorController2>()->isOpen);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "DoorController \"Bare\": no animator"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "DoorController2 \"Bare\": no animator"));

    auto& mute = *engine.Find("Mute")->GetComponent<DoorController2>();
    mute.DoorOpen();
    EXPECT_TRUE(mute.isOpen);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "DoorController2 \"Mute\": no doorOpen_AudioSource"));
    mute.DoorClose();
    EXPECT_FALSE(mute.isOpen);
}

// The two bools are kept opposite. The scene starts with Door false and DoorClose true, so opening
// has to change both and closing has to bring both back.
TEST(DoorRotateTest, SwitchesBothBools) {
    Doors doors("Door");
    auto& rotate = *doors.engine.Find("Rotate")->GetComponent<DoorRotate>();
    auto& anim = *rotate.anim;
    rotate.OpenDoor();
    EXPECT_TRUE(anim.GetBool("Door"));
    EXPECT_FALSE(anim.GetBool("DoorClose"));
    rotate.CloseDoor();
    EXPECT_FALSE(anim.GetBool("Door"));
    EXPECT_TRUE(anim.GetBool("DoorClose"));
}

} // namespace
} // namespace sneak::test
