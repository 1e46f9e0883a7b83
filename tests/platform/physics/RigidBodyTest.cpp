#include "platform/physics/RigidBody.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/time/Clock.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

std::vector<std::string> g_collisions;

// Breaks its object into its children on touching the ground, as a cake would.
class CollisionLog : public Component {
public:
    void OnCollision(const Collision& c) override {
        g_collisions.push_back(Name() + ":" + c.Tag());
        if (c.Tag() != "Ground") return;
        for (size_t i = 0; i < Object().ChildCount(); ++i)
            if (!Object().Child(i)->GetComponent<RigidBody>())
                Object().Child(i)->AddComponent<RigidBody>();
    }
    static void Reflect(TypeBuilder<CollisionLog>&) {}
};

// Moves its object at a steady speed each physics step, as a door or a lift is moved.
class Sweep : public Component {
public:
    Vec3 velocity;
    void OnPhysicsStep() override {
        Object().SetPosition(Object().Position() + velocity * float(Clock::kPhysicsStep));
    }
    static void Reflect(TypeBuilder<Sweep>&) {}
};

class RigidBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Get().Register<CollisionLog>("TestCollisionLog");
        Registry::Get().Register<Sweep>("TestSweep");
        g_collisions.clear();
        engine.LoadFixture("phys_bodies");
    }
    TestEngine engine;
};

TEST_F(RigidBodyTest, KinematicLockHoldsUntilMadeDynamic) {
    // Both ways of switching: the setter, and the field written by a script.
    for (bool useSetter : {true, false}) {
        SCOPED_TRACE(useSetter ? "setter" : "script");
        SceneObject* lock = engine.Find("Lock");
        auto* body = lock->GetComponent<RigidBody>();
        lock->SetPosition({0, 3, 0});
        body->SetKinematic(true);
        engine.Advance(1.0);
        EXPECT_FLOAT_EQ(lock->Position().y, 3.0f);
        EXPECT_TRUE(body->IsKinematic());

        if (useSetter)
            body->SetKinematic(false);
        else
            ASSERT_TRUE(ScenarioRunner(*engine).RunText("set @Lock:RigidBody isKinematic false\n",
                                                        "field.scn"));
        engine.Advance(0.3); // falling: 3 - g t^2 / 2 = 2.56 at 0.3 s
        EXPECT_NEAR(lock->Position().y, 3.0f - 0.5f * 9.81f * 0.09f, 0.1f);
        engine.Advance(2.0);
        EXPECT_NEAR(lock->Position().y, 0.25f, 0.03f); // resting on the floor
    }
}

// A kinematic body gives what it pushes its own speed, however it came to be kinematic.
TEST_F(RigidBodyTest, AKinematicBodyPushesWithItsSpeed) {
    struct Case {
        const char* what;
        void (*make)(RigidBody&);
    };
    const Case cases[] = {
        {"kinematic from the start", [](RigidBody&) {}},
        {"made kinematic at run time",
         [](RigidBody& b) {
             b.SetKinematic(false);
             b.SetKinematic(true);
         }},
        {"disabled and enabled again",
         [](RigidBody& b) {
             b.SetEnabled(false);
             b.SetEnabled(true);
         }},
    };
    float lane = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lane += 3;
        auto box = [&](const char* name, float x, bool kinematic) {
            SceneObject* o = engine->GetWorld().CreateObject(name);
            o->SetPosition({x, 1, lane});
            o->AddComponent<Collider>()->SetSize({0.5f, 0.5f, 0.5f});
            auto* body = o->AddComponent<RigidBody>();
            body->SetUseGravity(false);
            body->SetKinematic(kinematic);
            return o;
        };
        SceneObject* pusher = box("Pusher", -2, true);
        SceneObject* crate = box("Crate", 0, false);
        engine.Frames(2);
        c.make(*pusher->GetComponent<RigidBody>());
        auto* sweep = pusher->AddComponent<Sweep>();
        sweep->velocity = {2, 0, 0};
        engine.Advance(1.5); // meets the crate after 0.75 s and pushes it on
        sweep->velocity = {};
        engine.Advance(0.5);
        EXPECT_NEAR(crate->GetComponent<RigidBody>()->Velocity().x, 2.0f, 0.25f);
        EXPECT_GT(crate->Position().x, pusher->Position().x + 0.9f); // sliding on alone
    }
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsTransform) {
    SceneObject* lock = engine.Find("Lock");
    lock->SetPosition({2, 1, 0});
    engine.Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(engine->Physics().Raycast({2, 5, 0}, {0, -1, 0}, 10, kAllLayers, hit));
    EXPECT_EQ(hit.object, lock);
    EXPECT_NEAR(hit.distance, 3.75f, 1e-3f);
    EXPECT_FLOAT_EQ(lock->Position().y, 1.0f);
}

TEST_F(RigidBodyTest, ImpulseGivesVelocityImpulseOverMass) {
    SceneObject* puck = engine.Find("Puck");
    auto* body = puck->GetComponent<RigidBody>();
    for (float mass : {2.0f, 0.5f, 8.0f}) {
        SCOPED_TRACE(mass);
        body->SetVelocity({});
        puck->SetPosition({6, 5, 0});
        body->SetMass(mass);
        body->AddForce({0, 0, 10}, ForceMode::Impulse);
        EXPECT_NEAR(body->Velocity().z, 10 / mass, 1e-4f);
        engine.Advance(1.0);
        EXPECT_NEAR(puck->Position().z, 10 / mass, 0.02f * 10 / mass + 1e-3f);
        EXPECT_NEAR(puck->Position().y, 5.0f, 1e-4f); // no gravity on this one
    }
    // A velocity change ignores the mass; a kinematic body ignores forces.
    body->SetVelocity({});
    body->AddForce({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_NEAR(body->Velocity().z, 3.0f, 1e-4f);
    body->SetKinematic(true);
    body->AddForce({0, 0, 100}, ForceMode::Impulse);
    EXPECT_EQ(body->Velocity().z, 0.0f);
}

// A body come to rest sleeps; whatever the game does to it wakes it and it moves again.
TEST_F(RigidBodyTest, ARestingBodySleepsAndWakesWhenTheGameActsOnIt) {
    SceneObject* lock = engine.Find("Lock");
    auto* body = lock->GetComponent<RigidBody>();
    PhysicsWorld& physics = engine->Physics();
    struct Case {
        const char* what;
        void (*wake)(SceneObject&, RigidBody&);
        bool (*moved)(const SceneObject&);
    };
    const Case cases[] = {
        {"lifted by the game",
         [](SceneObject& o, RigidBody&) {
             o.SetPosition({0, 3, 0});
         },
         [](const SceneObject& o) { return o.Position().y < 2.9f; }},
        {"an impulse",
         [](SceneObject&, RigidBody& b) {
             b.AddForce({0, 0, 2}, ForceMode::Impulse);
         },
         [](const SceneObject& o) { return o.Position().z > 0.05f; }},
        {"a velocity",
         [](SceneObject&, RigidBody& b) {
             b.SetVelocity({0, 4, 0});
         },
         [](const SceneObject& o) { return o.Position().y > 0.35f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lock->SetPosition({0, 1, 0});
        body->SetKinematic(false);
        engine.Advance(4.0); // falls, lands and comes to rest
        ASSERT_TRUE(physics.IsSleeping(*body));
        const Vec3 rest = lock->Position();
        EXPECT_NEAR(rest.y, 0.25f, 0.03f);
        engine.Advance(1.0);
        EXPECT_EQ(lock->Position(), rest); // asleep, it stays put exactly

        // A script writing a setting it already has leaves it asleep.
        ASSERT_TRUE(ScenarioRunner(*engine).RunText("set @Lock:RigidBody mass 0.5\nframes 5\n",
                                                    "same.scn"));
        EXPECT_TRUE(physics.IsSleeping(*body));

        c.wake(*lock, *body);
        engine.Frames(20);
        EXPECT_FALSE(physics.IsSleeping(*body));
        EXPECT_TRUE(c.moved(*lock)) << "at " << lock->Position().x << ", " << lock->Position().y
                                    << ", " << lock->Position().z;
    }
}

TEST_F(RigidBodyTest, BodyAddedAtRunTimeFallsAndReportsTheGround) {
    SceneObject* cake = engine.Find("Cake");
    engine.Advance(0.5);
    EXPECT_FLOAT_EQ(cake->Position().y, 2.0f); // static so far
    auto* body = cake->AddComponent<RigidBody>();
    EXPECT_FLOAT_EQ(body->mass, 1.0f);
    EXPECT_TRUE(body->useGravity);
    // The parts move with the cake and do not hold it up.
    EXPECT_EQ(cake->Child(0)->GetComponent<Collider>()->AttachedRigidBody(), body);
    engine.Advance(0.3);
    EXPECT_LT(cake->Position().y, 1.8f);
    engine.Advance(1.5);
    // One report at the first contact, with the other side's tag; the parts got
    // bodies of their own in that report and fell apart.
    ASSERT_FALSE(g_collisions.empty());
    EXPECT_EQ(g_collisions[0], "Cake:Ground");
    for (size_t i = 0; i < cake->ChildCount(); ++i) {
        SceneObject* part = cake->Child(i);
        auto* own = part->GetComponent<RigidBody>();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(part->GetComponent<Collider>()->AttachedRigidBody(), own);
        EXPECT_TRUE(std::isfinite(part->Position().y));
        EXPECT_LT(part->Position().y, 1.0f);
        EXPECT_GT(part->Position().y, -0.1f); // on the floor, not through it
    }
}

TEST_F(RigidBodyTest, BodyWithoutColliderStillFalls) {
    SceneObject* o = engine->GetWorld().CreateObject("Loose");
    o->SetPosition({20, 10, 0});
    o->AddComponent<RigidBody>();
    engine.Advance(1.0);
    EXPECT_NEAR(o->Position().y, 10 - 0.5f * 9.81f, 0.15f);
}

TEST_F(RigidBodyTest, DynamicBodyMovedByTheGameGoesThere) {
    SceneObject* puck = engine.Find("Puck");
    auto* body = puck->GetComponent<RigidBody>();
    body->SetVelocity({1, 0, 0});
    engine.Advance(0.5);
    puck->SetPosition({-3, 4, 3}); // a teleport keeps the velocity
    engine.Advance(0.5);
    EXPECT_NEAR(puck->Position().x, -2.5f, 0.03f);
    EXPECT_NEAR(puck->Position().y, 4.0f, 1e-4f);
    EXPECT_NEAR(puck->Position().z, 3.0f, 1e-4f);
}

TEST_F(RigidBodyTest, CapsuleHeightChangesAtRunTime) {
    SceneObject* o = engine->GetWorld().CreateObject("Body");
    o->SetPosition({-12, 1.75f, 0});
    auto* capsule = o->AddComponent<Collider>();
    capsule->SetShape(ColliderShape::Capsule);
    capsule->SetHeight(3.5f);
    auto* body = o->AddComponent<RigidBody>();
    body->SetFreezeRotation(true);
    engine.Advance(1.0);
    EXPECT_NEAR(o->Position().y, 1.75f, 0.03f);
    capsule->SetHeight(1.5f); // shorter: the body drops onto the floor again
    EXPECT_FLOAT_EQ(capsule->Height(), 1.5f);
    engine.Advance(1.5);
    EXPECT_NEAR(o->Position().y, 0.75f, 0.03f);
    RaycastHit hit;
    ASSERT_TRUE(engine->Physics().Raycast({-12, 3, 0}, {0, -1, 0}, 5, kAllLayers, hit));
    EXPECT_EQ(hit.object, o);
    EXPECT_NEAR(hit.point.y, 1.5f, 0.05f);
}

TEST_F(RigidBodyTest, MeshColliderWithoutMeshIsAnErrorNotACrash) {
    Log::ClearCaptured();
    SceneObject* o = engine->GetWorld().CreateObject("Bare");
    auto* c = o->AddComponent<Collider>();
    c->SetShape(ColliderShape::Mesh);
    engine.Frames(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "mesh collider on \"Bare\" has no Mesh to take its shape from"));
    RaycastHit hit;
    EXPECT_FALSE(engine->Physics().Raycast({0, 0, -5}, {0, 0, 1}, 10, LayerMask::Of({0}), hit) &&
                 hit.object == o);
}

// A round primitive of no width has no triangles at all; its mesh collider is there and
// hits nothing, and a sized one beside it still does.
TEST(MeshColliderTest, PrimitiveOfNoSizeHitsNothing) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Flat", "mesh": { "shape": "cylinder", "size": [0, 2, 1] },
          "collider": { "shape": "mesh" } },
        { "name": "Dot", "transform": { "position": [0, 0, 4] },
          "mesh": { "shape": "sphere", "size": [0, 0, 0] }, "collider": { "shape": "mesh" } },
        { "name": "Solid", "transform": { "position": [0, 0, 8] },
          "mesh": { "shape": "cylinder", "size": [1, 2, 1] }, "collider": { "shape": "mesh" } } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    engine.Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(engine->Physics().Raycast({0, 0, -5}, {0, 0, 1}, 20, LayerMask::Of({0}), hit));
    EXPECT_EQ(hit.object->Name(), "Solid");
}

// Headless physics is a fixed step from the same start: two runs end bit for bit alike.
TEST(PhysicsDeterminismTest, SameRunTwiceEndsTheSame) {
    auto run = [] {
        Registry::Get().Register<CollisionLog>("TestCollisionLog");
        TestEngine engine;
        engine.LoadFixture("phys_bodies");
        engine.Find("Lock")->GetComponent<RigidBody>()->SetKinematic(false);
        engine.Find("Puck")->GetComponent<RigidBody>()->AddForce({-3, 0, 1}, ForceMode::Impulse);
        engine.Find("Cake")->AddComponent<RigidBody>();
        engine.Advance(3.0);
        std::vector<float> out;
        for (const char* path : {"Lock", "Puck", "Cake", "Cake/Part0", "Cake/Part1"}) {
            SceneObject* o = engine.Find(path);
            Vec3 p = o->Position();
            Quat q = o->Rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    std::vector<float> first = run();
    EXPECT_EQ(run(), first);
}

} // namespace
} // namespace sneak::test
