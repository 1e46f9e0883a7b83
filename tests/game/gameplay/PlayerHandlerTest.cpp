#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/PlayerHandler2.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sneak::test {
namespace {

using game::PlayerHandler;
using game::PlayerHandler2;
using game::UIManager;

constexpr Vec3 kP1{1, 0, 0}, kP2{2, 0, 0}, kP3{3, 0, 0};

TEST(PeekCameraPositionTest, ChosenByAspectInSinglePrecision) {
    const float justBelow13 = std::nextafter(1.3f, 0.0f);
    struct Case {
        float aspect;
        std::optional<Vec3> expected;
        const char* what;
    } cases[] = {
        {4.0f / 3.0f, kP1, "4:3"},
        {16.0f / 9.0f, kP2, "16:9"},
        {19.5f / 9.0f, kP3, "19.5:9"},
        {1.25f, std::nullopt, "5:4"},
        {9.0f / 16.0f, std::nullopt, "portrait 9:16"},
        {1.0f, std::nullopt, "square"},
        {1.5f, kP2, "exactly 1.5"},
        {std::nextafter(1.5f, 0.0f), kP1, "just below 1.5"},
        {2.0f, kP3, "exactly 2.0"},
        {std::nextafter(2.0f, 0.0f), kP2, "just below 2.0"},
        // 1.3 has no exact float: the bound is the float 1.29999995, and the float just
        // under it stays below.
        {1.29999995f, kP1, "1.29999995f"},
        {1.3f, kP1, "1.3f"},
        {justBelow13, std::nullopt, "float below 1.3f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::PeekCameraPosition(c.aspect, kP1, kP2, kP3), c.expected) << c.what;
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("player_rays");
        player = engine.Find("Player")->GetComponent<PlayerHandler>();
        camera = engine.Find("Player/Camera");
        ASSERT_TRUE(player && camera);
    }
    SceneObject* Button(const char* name) { return engine.Find(std::string("UIManager/") + name); }

    TestEngine engine;
    PlayerHandler* player = nullptr;
    SceneObject* camera = nullptr;
};

// Both player kinds place their own peek camera on the first frame, from their own
// camera's aspect ratio; below 1.3 the scene's placement stays.
TEST(PeekCameraPlacementTest, FirstFramePlacesPeekCameraFromCameraAspect) {
    struct Case {
        float aspect;
        Vec3 peek;
        const char* logged;
    } cases[] = {
        {1.25f, {0, 0, 0.25f}, "1.25"},
        {4.0f / 3.0f, kP1, "1.3333334"},
        {16.0f / 9.0f, kP2, "1.7777778"},
        {2.0f, kP3, "2"},
    };
    for (const char* root : {"Player", "Player2"})
        for (const Case& c : cases) {
            TestEngine engine;
            engine.LoadFixture("player_rays");
            engine.Find(std::string(root) + "/Camera")->GetComponent<Camera>()->SetAspect(c.aspect);
            Log::ClearCaptured();
            engine.Frames(1);
            EXPECT_EQ(engine.Find(std::string(root) + "/Camera/Peek")->LocalPosition(), c.peek)
                << root << " at " << c.aspect;
            EXPECT_TRUE(Log::Contains(LogLevel::Info, c.logged)) << root << " at " << c.aspect;
        }
}

TEST_F(PlayerFixture, FirstFrameFindsThePlayersOwnBody) {
    EXPECT_FALSE(player->_rigidBody);
    engine.Frames(1);
    EXPECT_EQ(player->_rigidBody.Get(), engine.Find("Player")->GetComponent<RigidBody>());
}

// What one frame of the ray cast does, by what it rests on and what is carried. Each
// case runs from all buttons hidden and from all shown, with both remembered objects
// set to an unrelated object, so "kept" is told apart from "set" and "cleared".
TEST_F(PlayerFixture, RayCastFollowsTheLayerOfWhatItHits) {
    enum Carry { None, Key, Scissor };
    enum Btn { Keep, Show, Hide };
    struct Case {
        const char* aim; // an object, or "nothing" for empty space
        Carry carry;
        Btn pickUp, perform, door;
        const char* hand;    // currentObjectInHand afterwards: a name, "kept" or "none"
        const char* pointed; // secondaryItem afterwards
    } cases[] = {
        // Behind a pane on a layer outside the mask.
        {"Item", None, Show, Keep, Keep, "Item", "kept"},
        {"Door", None, Keep, Keep, Show, "kept", "Door"},
        {"Door", Scissor, Keep, Keep, Show, "kept", "Door"},
        {"Target", None, Keep, Keep, Keep, "kept", "kept"},
        {"Target", Key, Keep, Show, Keep, "kept", "Target"},
        {"Target", Scissor, Keep, Show, Keep, "kept", "Target"},
        {"Neutral", None, Keep, Keep, Keep, "kept", "kept"},
        {"Neutral", Scissor, Keep, Keep, Keep, "kept", "kept"},
        {"Wall", None, Hide, Hide, Hide, "kept", "none"},
        {"Wall", Scissor, Hide, Hide, Hide, "kept", "none"},
        {"nothing", None, Hide, Hide, Hide, "kept", "none"},
        {"Beyond", None, Hide, Hide, Hide, "kept", "none"}, // past rayCastDistance
        // While carrying, a second item is not offered: the hand stays on the first.
        {"Item2", Scissor, Keep, Keep, Keep, "kept", "kept"},
        {"Item2", Key, Keep, Keep, Keep, "kept", "kept"},
    };
    engine.Frames(1);
    SceneObject* preset = engine.Find("Preset");
    const char* buttons[] = {"PickUp", "Perform", "DoorButton", "Drop"};

    for (const Case& c : cases)
        for (bool startShown : {false, true}) {
            const std::string label = std::string(c.aim) + " carrying " +
                                      std::to_string(int(c.carry)) +
                                      (startShown ? " from shown" : " from hidden");
            player->isMainDoorKey = c.carry == Key;
            player->isScissor = c.carry == Scissor;
            player->currentObjectInHand = preset;
            player->secondaryItem = preset;
            for (const char* b : buttons)
                Button(b)->SetActive(startShown);
            if (std::string(c.aim) == "nothing")
                camera->LookAt(camera->Position() + Vec3{3, 0, -3});
            else
                camera->LookAt(engine.Find(c.aim)->Position());
            engine.Frames(1);

            const Btn expected[] = {c.pickUp, c.perform, c.door, Keep};
            for (int i = 0; i < 4; ++i) {
                const bool want = expected[i] == Keep ? startShown : expected[i] == Show;
                EXPECT_EQ(Button(buttons[i])->ActiveSelf(), want) << label << ": " << buttons[i];
            }
            auto expectRef = [&](const Ref<SceneObject>& ref, const std::string& want,
                                 const char* what) {
                SceneObject* got = ref.Get();
                if (want == "kept")
                    EXPECT_EQ(got, preset) << label << ": " << what;
                else if (want == "none")
                    EXPECT_EQ(got, nullptr) << label << ": " << what;
                else
                    EXPECT_EQ(got, engine.Find(want)) << label << ": " << what;
            };
            expectRef(player->currentObjectInHand, c.hand, "currentObjectInHand");
            expectRef(player->secondaryItem, c.pointed, "secondaryItem");
        }
}

// Scenes without the level screens (and screens removed mid-level) still track what
// the player points at.
TEST_F(PlayerFixture, RayCastWithoutScreensStillTracksObjects) {
    engine->GetWorld().Destroy(engine.Find("UIManager"));
    engine.Frames(1);
    ASSERT_FALSE(UIManager::instance);
    camera->LookAt(engine.Find("Door")->Position());
    engine.Frames(1);
    EXPECT_EQ(player->secondaryItem.Get(), engine.Find("Door"));
    camera->LookAt(engine.Find("Wall")->Position());
    engine.Frames(1);
    EXPECT_FALSE(player->secondaryItem);
}

TEST(CarriesAnythingTest, AnyCarriedFlagCounts) {
    bool PlayerHandler::*flags[] = {
        &PlayerHandler::isMainDoorKey,  &PlayerHandler::isSofaSpike, &PlayerHandler::isScissor,
        &PlayerHandler::isLaptop,       &PlayerHandler::isLighter,   &PlayerHandler::isCan,
        &PlayerHandler::isBirthDayCake, &PlayerHandler::isHammer,    &PlayerHandler::isBag,
    };
    PlayerHandler empty;
    EXPECT_FALSE(empty.CarriesAnything());
    for (size_t i = 0; i < std::size(flags); ++i) {
        PlayerHandler p;
        p.*flags[i] = true;
        EXPECT_TRUE(p.CarriesAnything()) << "flag " << i;
    }
}

} // namespace
} // namespace sneak::test
