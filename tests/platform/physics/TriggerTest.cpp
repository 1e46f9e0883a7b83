#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sneak::test {
namespace {

// "Receiver:kind:Other" per report, in report order.
std::vector<std::string> g_reports;

class TriggerLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerLeave(Collider& other) override { Note("leave", other); }
    static void Reflect(TypeBuilder<TriggerLog>&) {}

private:
    void Note(const char* kind, Collider& other) {
        g_reports.push_back(Name() + ":" + kind + ":" + other.Object().Name() + "/" + other.Tag());
    }
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Get().Register<TriggerLog>("TestTriggerLog");
        g_reports.clear();
        engine.LoadFixture("phys_trigger");
        walker = engine.Find("Walker");
        body = walker->GetComponent<RigidBody>();
    }
    // Reports one receiver saw, with the kind only.
    std::vector<std::string> KindsSeenBy(const std::string& receiver) const {
        std::vector<std::string> out;
        for (const std::string& r : g_reports)
            if (r.rfind(receiver + ":", 0) == 0) {
                std::string rest = r.substr(receiver.size() + 1);
                out.push_back(rest.substr(0, rest.find(':')));
            }
        return out;
    }
    TestEngine engine;
    SceneObject* walker = nullptr;
    RigidBody* body = nullptr;
};

// enter once, then stay on every later step, then leave once.
void ExpectEnterStaysLeave(const std::vector<std::string>& kinds) {
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), "enter");
    EXPECT_EQ(kinds.back(), "leave");
    for (size_t i = 1; i + 1 < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], "stay") << "report " << i;
}

TEST_F(TriggerTest, BodyWalkingThroughGetsEnterStaysLeaveOnBothSides) {
    body->SetVelocity({2, 0, 0});
    engine.Advance(0.7); // the capsule's edge (x + 0.5) reaches the zone (x -1) at 0.75 s
    EXPECT_TRUE(g_reports.empty());
    engine.Advance(0.1);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports[0], "Zone:enter:Walker/Player");
    EXPECT_EQ(g_reports[1], "Walker:enter:Zone/Crouch");
    engine.Advance(3.0); // out on the far side
    ExpectEnterStaysLeave(KindsSeenBy("Zone"));
    ExpectEnterStaysLeave(KindsSeenBy("Walker"));
    // Stays are per step: the walker covers 3 m (zone 2 m + capsule 1 m) at 2 m/s in
    // steps of 0.02 s, so about 75 steps overlap.
    size_t stays = KindsSeenBy("Zone").size() - 2;
    EXPECT_NEAR(double(stays), 75.0, 3.0);
    EXPECT_EQ(g_reports.back(), "Walker:leave:Zone/Crouch");
    size_t before = g_reports.size();
    engine.Advance(0.5);
    EXPECT_EQ(g_reports.size(), before); // nothing once apart
}

TEST_F(TriggerTest, LeaveIsReportedAtOnceWhenEitherSideGoesAway) {
    walker->SetPosition({0, 0, 0});
    engine.Frames(3);
    ASSERT_EQ(KindsSeenBy("Walker").front(), "enter");

    // The zone switched off: the walker hears of it before any further step.
    g_reports.clear();
    engine.Find("Zone")->SetActive(false);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"Walker:leave:Zone/Crouch"}));
    engine.Frames(3);
    EXPECT_EQ(g_reports.size(), 1u);

    // Back on while the walker stands inside: a fresh enter on both sides.
    engine.Find("Zone")->SetActive(true);
    engine.Frames(2);
    ASSERT_GE(g_reports.size(), 3u);
    EXPECT_EQ(KindsSeenBy("Zone").front(), "enter");
    EXPECT_EQ(KindsSeenBy("Walker")[1], "enter");

    // Only the collider switched off: the rest of its object still hears the leave.
    g_reports.clear();
    walker->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(g_reports,
              (std::vector<std::string>{"Zone:leave:Walker/Player", "Walker:leave:Zone/Crouch"}));
    walker->GetComponent<Collider>()->SetEnabled(true);
    engine.Frames(2);

    // The walker destroyed: the zone hears of it at the end of that frame, after the
    // frame's own step.
    g_reports.clear();
    engine->GetWorld().Destroy(walker);
    engine.Frames(1);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), "Zone:leave:Walker/Player");
    EXPECT_EQ(KindsSeenBy("Zone"), (std::vector<std::string>{"stay", "leave"}));
    engine.Frames(2);
    EXPECT_EQ(KindsSeenBy("Zone").size(), 2u);
    EXPECT_EQ(engine->Physics().ColliderCount(), 1u);
}

TEST_F(TriggerTest, StaticCollidersNeverReportToEachOther) {
    // Without a body neither side moves under physics, so nothing is reported.
    walker->GetComponent<RigidBody>()->SetEnabled(false);
    walker->SetPosition({0, 0, 0});
    engine.Frames(5);
    EXPECT_TRUE(g_reports.empty());
    // A kinematic body is enough.
    walker->GetComponent<RigidBody>()->SetKinematic(true);
    walker->GetComponent<RigidBody>()->SetEnabled(true);
    engine.Frames(3);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports[0], "Zone:enter:Walker/Player");
}

TEST_F(TriggerTest, ReportsSurviveCallbacksThatSwitchThingsOff) {
    // A receiver that switches the walker off on enter: the other side's pending
    // report for the same pair is dropped, and the leave is reported once.
    struct OffOnEnter : Component {
        void OnTriggerEnter(Collider& other) override { other.Object().SetActive(false); }
        static void Reflect(TypeBuilder<OffOnEnter>&) {}
    };
    Registry::Get().Register<OffOnEnter>("TestOffOnEnter");
    engine.Find("Zone")->AddComponent<OffOnEnter>();
    walker->SetPosition({0, 0, 0});
    engine.Frames(3);
    EXPECT_FALSE(walker->ActiveSelf());
    EXPECT_EQ(g_reports,
              (std::vector<std::string>{"Zone:enter:Walker/Player", "Zone:leave:Walker/Player"}));
}

} // namespace
} // namespace sneak::test
