#include "game/ai/EnemyController.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/render/ParticleEffect.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sneak::test {
namespace {

using game::EnemyController;
using game::GameManager;

bool LoggedError(std::string_view part) {
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find(part) != std::string::npos) return true;
    return false;
}

// Angle in degrees between an object's forward axis and the way to a point.
float AngleTo(const SceneObject& o, Vec3 point) {
    Vec3 a = o.Forward().Normalized(), b = (point - o.Position()).Normalized();
    return std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f)) * 57.29578f;
}

// A fixture level, loaded and through its first frame (the owner is set up, the level
// waits for the objective). `prepare` may change the data before the first frame.
class Level {
public:
    template <class Prepare>
    Level(const char* fixture, Prepare prepare) {
        engine.LoadFixture(fixture);
        owner = engine.Find("HouseOwner")->GetComponent<EnemyController>();
        prepare(*owner);
        Log::ClearCaptured();
        engine.Frames(1);
        gm = GameManager::instance.Get();
        player = engine.Find("Player");
    }
    explicit Level(const char* fixture) : Level(fixture, [](EnemyController&) {}) {}

    void Start() { gm->ObjectiveOKButton(); }
    NavAgent& Agent() { return *owner->agent; }

    TestEngine engine;
    EnemyController* owner = nullptr;
    GameManager* gm = nullptr;
    SceneObject* player = nullptr;
};

// The still owner of owner_sight walks to the point he stands on, so every frame's
// arrival test is a fresh patrol step; the sight loops must not multiply with them.
struct RayRate {
    const char* name;
    bool back;
    int raysIn10s; // 15 a second in front, 2 behind
};

class SightLoopRate : public testing::TestWithParam<RayRate> {};

TEST_P(SightLoopRate, StaysAtOneLoopOfEachKind) {
    Level level("owner_sight", [&](EnemyController& e) { e.isBackRayCast = GetParam().back; });
    level.Start();
    level.engine.Advance(1);
    const uint64_t before = level.owner->SightRayCount();
    level.engine.Advance(10);
    EXPECT_NEAR(double(level.owner->SightRayCount() - before), GetParam().raysIn10s, 3);
}

INSTANTIATE_TEST_SUITE_P(Table, SightLoopRate,
                         testing::Values(RayRate{"FrontOnly", false, 150},
                                         RayRate{"FrontAndBack", true, 170}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a patrol list for the level the owner neither walks nor looks.
struct MissingPatrol {
    const char* name;
    void (*prepare)(EnemyController&);
    const char* error;
};

class MissingPatrolList : public testing::TestWithParam<MissingPatrol> {};

TEST_P(MissingPatrolList, IsAnErrorAndNoPatrol) {
    Level level("owner_patrol", GetParam().prepare);
    level.Start();
    level.player->SetPosition({0, 0.9f, 4}); // straight ahead
    level.engine.Advance(1);
    EXPECT_TRUE(LoggedError(GetParam().error)) << GetParam().error;
    EXPECT_EQ(level.owner->destinationPoint, 0);
    EXPECT_EQ(level.owner->SightRayCount(), 0u);
    EXPECT_FALSE(level.owner->isPlayerDetected);
    EXPECT_LT(Distance(level.owner->Object().Position(), {0, 0.9f, 0}), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Table, MissingPatrolList,
                         testing::Values(MissingPatrol{"NoListForTheLevel",
                                                       [](EnemyController& e) {
                                                           e.patrolPoints.clear();
                                                       },
                                                       "no patrol points for level 0 (0 lists)"},
                                         MissingPatrol{"EmptyList",
                                                       [](EnemyController& e) {
                                                           e.patrolPoints[0].patrolPoints.clear();
                                                       },
                                                       "patrol point 0 of 0 does not exist"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnemyControllerTest, CatchTurnsBothAndHoldsThePlayersView) {
    Level level("owner_sight");
    level.Start();
    level.player->SetPosition({1.35f, 0.9f, 2.9f}); // on the right ray, 3.2 away
    level.engine.Advance(0.3);
    ASSERT_TRUE(level.gm->isGameOver);
    const Vec3 lookAt = level.engine.Find("LookHere")->Position();
    EXPECT_LT(AngleTo(level.owner->Object(), level.player->Position()), 1.0f);
    EXPECT_LT(AngleTo(*level.player, lookAt), 1.0f);
    EXPECT_FALSE(level.owner->animator->GetBool("Walk"));
    EXPECT_FALSE(level.owner->animator->GetBool("Idle"));
    // Whatever turns him, his view goes back to the look-at point every frame.
    level.player->SetEulerAngles({0, 123, 0});
    level.engine.Frames(1);
    EXPECT_LT(AngleTo(*level.player, lookAt), 1.0f);
}

TEST(EnemyControllerTest, NoCatchAfterTheCountdownEnded) {
    Level level("owner_sight");
    level.Start();
    level.gm->isGameOver = true; // as the countdown leaves it
    level.player->SetPosition({0, 0.9f, 2});
    level.engine.Advance(0.5);
    EXPECT_TRUE(level.owner->isPlayerDetected);
    EXPECT_TRUE(game::UIManager::instance->playerControls->ActiveSelf());
    EXPECT_FALSE(level.player->GetComponent<RigidBody>()->IsKinematic());
    EXPECT_LT(AngleTo(*level.player, level.engine.Find("LookHere")->Position()), 1.0f);
}

TEST(EnemyControllerTest, InvalidPathToThePlayerGivesUpAtTheFirstStep) {
    Level level("owner_sight");
    level.Start();
    // The capsule stays in sight while the player's own point floats far above the mesh.
    level.player->GetComponent<Collider>()->SetCenter({0, -8, 0});
    level.player->SetPosition({0, 8.9f, 4});
    level.engine.Advance(0.1); // seen at 0.05 s
    ASSERT_TRUE(level.owner->isPlayerDetected);
    level.engine.Advance(0.1); // the first chase step finds no path
    EXPECT_FALSE(level.owner->isPlayerDetected);
    EXPECT_TRUE(level.owner->isIdle);
}

// A drop sends a walking owner to the drop place, and on from there to the patrol
// point after the one he was heading for; a chasing owner ignores it.
TEST(EnemyControllerTest, DropDiversion) {
    Level level("owner_patrol");
    level.Start();
    level.engine.Advance(0.5); // heading for A
    const Vec3 drop{-3, 0.9f, 3};
    SceneObject* place = level.engine->GetWorld().CreateObject("DropPlace");
    place->SetPosition(drop);
    level.owner->SetDestinationAfter_Drop(place);
    EXPECT_EQ(level.Agent().Destination(), drop);
    EXPECT_EQ(level.owner->destinationPoint, 1);
    level.engine.Advance(1.5); // there (about 3.4 away at 3 a second)
    EXPECT_EQ(level.Agent().Destination(), level.engine.Find("Points/B")->Position());

    level.owner->isPlayerDetected = true;
    level.owner->SetDestinationAfter_Drop(level.engine.Find("Points/C"));
    EXPECT_EQ(level.Agent().Destination(), level.engine.Find("Points/B")->Position());
}

TEST(EnemyControllerTest, DropWhileIdleWaitsForThePause) {
    Level level("owner_patrol");
    level.Start();
    level.engine.Advance(3.7); // standing at B until 5.55 s
    ASSERT_TRUE(level.owner->isIdle);
    SceneObject* place = level.engine->GetWorld().CreateObject("DropPlace");
    place->SetPosition({-3, 0.9f, 3});
    level.owner->SetDestinationAfter_Drop(place);
    level.engine.Advance(1);
    EXPECT_TRUE(level.Agent().isStopped);
    EXPECT_LT(Distance(level.owner->Object().Position(), {6, 0.9f, 6}), 1.5f);
    level.engine.Advance(1);
    EXPECT_EQ(level.Agent().Destination(), level.engine.Find("Points/C")->Position());
}

TEST(EnemyControllerTest, HitSoundShowsTheSlap) {
    Level level("owner_sight");
    SceneObject* slap = level.engine.Find("HouseOwner/Slap");
    ASSERT_FALSE(slap->ActiveSelf());
    level.owner->PlayHitSound();
    EXPECT_TRUE(slap->ActiveSelf());
    EXPECT_TRUE(level.owner->slapParticleSystem->IsPlaying());
    EXPECT_TRUE(level.gm->hit_AudioSource->IsPlaying());
}

// Patrol lists in scene data are records: a wrong key is named with its path.
TEST(EnemyControllerTest, PatrolListDataErrors) {
    struct Case {
        const char* list;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {R"({ "points": [] })", "/objects/1/components/0/patrolPoints/0/points",
         "unknown key \"points\" in a patrol list (one of patrolPoints)"},
        {R"({})", "/objects/1/components/0/patrolPoints/0", "a patrol list needs \"patrolPoints\""},
        {R"({ "patrolPoints": ["@Nowhere"] })",
         "/objects/1/components/0/patrolPoints/0/patrolPoints/0", ""},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        DataErrors errors = engine.LoadText(
            std::string(R"({ "objects": [ { "name": "P" }, { "name": "HouseOwner", "components": [
                { "type": "EnemyController", "patrolPoints": [)") +
            c.list + "] } ] } ] }");
        const bool found = std::any_of(errors.begin(), errors.end(), [&](const DataError& e) {
            return e.path == c.path && (!*c.reason || e.reason == c.reason);
        });
        EXPECT_TRUE(found) << c.list << " -> "
                           << (errors.empty() ? "no error" : errors[0].Message());
    }
}

} // namespace
} // namespace sneak::test
