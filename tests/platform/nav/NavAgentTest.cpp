/*
 * Sends an agent across a small navigation mesh and checks its path state, its movement and what
 * happens when the game interferes. A destination is accepted or refused at once, but its path is
 * computed in the next frame's navigation phase, so tests set a destination, run frames, then read
 * the owner's position and the agent's status. The agent walks at 4 units per second in steps of
 * 1/60 s, which gives the expected distances and waiting times.
 */
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sneak::test {
namespace {

// The owner starts at (-5, 0, -5) in nav_house, west of a wall that runs along z
// from -10 to 2; the island at z 20 cannot be reached.
class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("nav_house");
        owner = engine.Find("Owner");
        agent = owner->GetComponent<NavAgent>();
        ASSERT_NE(agent, nullptr);
    }
    // Horizontal distance covered in each frame until the agent stops.
    std::vector<float> StepsUntilStill(int maxFrames) {
        std::vector<float> steps;
        Vec3 last = owner->Position();
        for (int i = 0; i < maxFrames; ++i) {
            engine.Frames(1);
            float d = Distance(owner->Position(), last);
            last = owner->Position();
            // A still frame ends the walk only when no path is waiting to be computed, and it is
            // not recorded. An agent that stood still in the frame that computed its path would
            // therefore yield no steps.
            if (d < 1e-6f && !agent->PathPending()) break;
            steps.push_back(d);
        }
        return steps;
    }
    TestEngine engine;
    SceneObject* owner = nullptr;
    NavAgent* agent = nullptr;
};

TEST_F(NavAgentTest, NoDestinationReadsInfinity) {
    engine.Frames(3);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(std::isinf(agent->RemainingDistance()));
    EXPECT_EQ(agent->PathStatus(), NavPathStatus::Invalid);
    EXPECT_NEAR(owner->Position().y, 0.0f, 0.06f); // stands on the mesh
}

TEST_F(NavAgentTest, ReachesAPointAroundTheWall) {
    Vec3 target{5, 0, -5};
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->PathPending()); // computed in the frame's navigation phase
    EXPECT_TRUE(std::isinf(agent->RemainingDistance()));
    engine.Frames(1);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ(agent->PathStatus(), NavPathStatus::Complete);
    float length = agent->RemainingDistance();
    // The straight line is 10 long but crosses the wall. Around the wall's end at (0, 2) each half
    // is sqrt(5² + 7²), about 8.6, so a real detour is about 17.2.
    EXPECT_GT(length, 16.0f);

    float maxZ = -100;
    bool throughWall = false;
    // Six seconds at speed 4 cover 24 units, more than the detour needs, so the agent has stopped
    // by the end.
    for (int i = 0; i < 6 * 60; ++i) {
        engine.Frames(1);
        Vec3 p = owner->Position();
        maxZ = std::max(maxZ, p.z);
        // Checked every frame, because the final position alone would not show a shortcut through
        // the wall.
        throughWall |= std::fabs(p.x) < 0.2f && p.z < 2.0f;
    }
    EXPECT_FALSE(throughWall);
    EXPECT_GT(maxZ, 2.0f);
    EXPECT_NEAR(owner->Position().x, target.x, 0.05f);
    EXPECT_NEAR(owner->Position().z, target.z, 0.05f);
    EXPECT_LT(agent->RemainingDistance(), 0.01f);
    EXPECT_NEAR(agent->Destination().x, 5.0f, 1e-6f);
    // It faces the way it last walked: south-east, away from the wall's end.
    EXPECT_GT(owner->Forward().x, 0.3f);
    // The last leg runs from about (0, 2) to (5, -5), a direction of (0.58, -0.81) in x and z, so
    // 0.3 leaves room for corners cut differently.
    EXPECT_LT(owner->Forward().z, -0.3f);
}

TEST_F(NavAgentTest, PartialPathToTheIslandAndInvalidOffTheMesh) {
    NavPath path;
    // A partial path still counts as success and only the status tells it apart. False is kept for
    // a point off the mesh.
    EXPECT_TRUE(agent->CalculatePath({0, 0, 20}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    EXPECT_FALSE(agent->CalculatePath({0, 0, 40}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    EXPECT_FALSE(agent->HasPath()); // computing a path leaves the agent's own alone

    ASSERT_TRUE(agent->SetDestination({0, 0, 20}));
    engine.Frames(1);
    EXPECT_EQ(agent->PathStatus(), NavPathStatus::Partial);
    engine.Advance(6.0);
    EXPECT_NEAR(owner->Position().z, 9.6f, 0.15f); // as far as it goes

    Vec3 before = agent->Destination();
    // A refused destination changes nothing: the earlier one stays and no new path is requested.
    EXPECT_FALSE(agent->SetDestination({0, 0, 40}));
    EXPECT_EQ(agent->Destination(), before);
    EXPECT_FALSE(agent->PathPending());
}

TEST_F(NavAgentTest, BrakingOnlyWithAutomaticBraking) {
    const float full = 4.0f / 60.0f; // speed x frame time
    for (bool braking : {false, true}) {
        SCOPED_TRACE(braking ? "braking" : "no braking");
        // The first pass ends at z -8, so without this the second would start at its goal and
        // record no steps.
        owner->SetPosition({-5, 0, -5});
        agent->autoBraking = braking;
        ASSERT_TRUE(agent->SetDestination({-5, 0, -8}));
        std::vector<float> steps = StepsUntilStill(200);
        // Three units at full speed take 3 / (4 / 60) = 45 steps, and braking only adds more. The
        // bound also keeps the loop below from running on an empty list, where size and slowest
        // would say nothing.
        ASSERT_GT(steps.size(), 40u);
        EXPECT_NEAR(owner->Position().z, -8.0f, 0.01f);
        float slowest = 1e9f;
        for (size_t i = 0; i + 1 < steps.size(); ++i) // all but the last, partial one
            slowest = std::min(slowest, steps[i]);
        // Without braking the first step counts too, so this also holds the agent to full speed
        // from the start, with no ramp up.
        if (braking)
            EXPECT_LT(slowest, 0.5f * full);
        else
            EXPECT_NEAR(slowest, full, 1e-4f);
    }
}

TEST_F(NavAgentTest, StoppedAgentKeepsItsDestinationAndTimeScaleZeroHoldsIt) {
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    engine.Frames(10);
    agent->isStopped = true;
    Vec3 held = owner->Position();
    engine.Frames(30);
    EXPECT_EQ(owner->Position(), held);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->Destination(), (Vec3{-5, 0, 5}));
    EXPECT_EQ(agent->Velocity(), Vec3{});

    agent->isStopped = false;
    Time::SetTimeScale(0);
    engine.Frames(30);
    EXPECT_EQ(owner->Position(), held);
    Time::SetTimeScale(1);
    // The resumed agent has under 10 units left and 3 s carry it up to 12. No new destination is
    // set, so it must have kept the old one through the stop and the pause.
    engine.Advance(3.0);
    EXPECT_NEAR(owner->Position().z, 5.0f, 0.05f);
}

TEST_F(NavAgentTest, MovedByTheGameItCarriesOnFromThere) {
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    engine.Frames(5);
    owner->SetPosition({-8, 0, 0});
    engine.Frames(1);
    // One frame moves it at most 4 / 60, about 0.07. An agent that held on to its own position
    // would have snapped back to x -5.
    EXPECT_NEAR(owner->Position().x, -8.0f, 0.1f);
    engine.Advance(3.0);
    EXPECT_NEAR(owner->Position().x, -5.0f, 0.05f);
    EXPECT_NEAR(owner->Position().z, 5.0f, 0.05f);
}

TEST_F(NavAgentTest, AgentOffTheMeshCannotBeSent) {
    Log::ClearCaptured();
    SceneObject* lost = engine->GetWorld().CreateObject("Lost");
    // The position is set before the component is added because the agent looks for the mesh as it
    // is added: the warning is expected before any frame runs.
    lost->SetPosition({0, 0, 40});
    auto* a = lost->AddComponent<NavAgent>();
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_TRUE(Log::Contains(LogLevel::Warning,
                              "navigation agent \"Lost\" is not on the navigation mesh"));
    EXPECT_FALSE(a->SetDestination({0, 0, 0}));
    engine.Frames(3);
    // The position must be exactly the same, so the agent does not pull its owner onto the mesh
    // either.
    EXPECT_EQ(lost->Position(), (Vec3{0, 0, 40}));
}

} // namespace
} // namespace sneak::test
