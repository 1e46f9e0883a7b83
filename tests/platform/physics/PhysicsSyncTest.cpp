// Physics visits only colliders whose object moved: these are the moves it must not miss.

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsNative.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "support/TestEngine.hpp"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

// A box on layer 3 under an empty parent, a lone box on layer 4, a kinematic body on layer 6
// under another parent; rays cast down +Z.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "Rig", "transform": { "position": [0, 0, 0] }, "children": [
      { "name": "Box", "layer": 3, "transform": { "position": [0, 0, 5] },
        "collider": { "shape": "box", "size": [1, 1, 1] } } ] },
    { "name": "Lone", "layer": 4, "transform": { "position": [0, 0, 8] },
      "collider": { "shape": "box", "size": [1, 1, 1] } },
    { "name": "Cart", "children": [
      { "name": "Car", "layer": 6, "transform": { "position": [5, 0, 5] },
        "collider": { "shape": "box", "size": [1, 1, 1] }, "rigidbody": { "isKinematic": true } } ] }
  ]
})";

class PhysicsSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataErrors errors = engine.LoadText(kScene);
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
    }
    // "-" or the distance along +Z from (x, 0, 0) to the first hit on `layer`.
    std::string Cast(int layer, float x = 0) {
        RaycastHit hit;
        if (!engine->Physics().Raycast({x, 0, 0}, {0, 0, 1}, 100, 1u << layer, hit)) return "-";
        return FormatFloat(std::round(hit.distance * 100) / 100);
    }
    // The Bullet shape the ray of Cast meets on `layer`.
    const btCollisionShape* ShapeOn(int layer, float x = 0) {
        const btVector3 from(x, 0, 0), to(x, 0, 100);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_collisionFilterMask = 1 << layer;
        NativeWorld(engine->Physics()).rayTest(from, to, cb);
        return cb.hasHit() ? cb.m_collisionObject->getCollisionShape() : nullptr;
    }
    TestEngine engine;
};

// Alike colliders, static or a body's, share one shape; a change to one gives it a shape
// of its own and leaves the others as they were.
TEST_F(PhysicsSyncTest, AlikeCollidersShareAShapeUntilOneChanges) {
    const btCollisionShape* cube = ShapeOn(3);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(ShapeOn(4), cube);
    EXPECT_EQ(ShapeOn(6, 5), cube);

    engine.Find("Lone")->GetComponent<Collider>()->SetSize({1, 1, 3});
    EXPECT_NE(ShapeOn(4), cube);
    EXPECT_EQ(Cast(4), "6.5");
    EXPECT_EQ(Cast(3), "4.5");
    EXPECT_EQ(Cast(6, 5), "4.5");
    // Scaled to the same size by its parent, the body's box shares the longer one.
    engine.Find("Cart")->SetLocalScale({1, 1, 3});
    engine.Frames(1);
    EXPECT_EQ(ShapeOn(6, 5), ShapeOn(4));
    EXPECT_EQ(Cast(6, 5), "13.5");

    // The shape outlives the colliders that leave while one still uses it.
    engine.Find("Rig/Box")->GetComponent<Collider>()->SetEnabled(false);
    engine.Find("Lone")->GetComponent<Collider>()->SetEnabled(false);
    engine.Frames(1);
    EXPECT_EQ(Cast(6, 5), "13.5");
    engine.Find("Cart")->SetLocalScale({1, 1, 1});
    engine.Frames(1);
    EXPECT_EQ(Cast(6, 5), "4.5");
    engine.Find("Rig/Box")->GetComponent<Collider>()->SetEnabled(true);
    EXPECT_EQ(ShapeOn(3), ShapeOn(6, 5));
    EXPECT_EQ(Cast(3), "4.5");
}

TEST_F(PhysicsSyncTest, AMovedParentCarriesItsChildsCollider) {
    EXPECT_EQ(Cast(3), "4.5");
    engine.Find("Rig")->SetPosition({0, 0, 2});
    engine.Frames(1);
    EXPECT_EQ(Cast(3), "6.5");
    // Moved twice before anyone looks: the last pose counts.
    engine.Find("Rig")->SetPosition({0, 0, 3});
    engine.Find("Rig")->SetPosition({3, 0, 1});
    engine.Frames(1);
    EXPECT_EQ(Cast(3), "-");
    EXPECT_EQ(Cast(3, 3), "5.5");
    // Scaled and turned by the parent: the shape is rebuilt at its new size.
    engine.Find("Rig")->SetPosition({0, 0, 0});
    engine.Find("Rig")->SetLocalScale({1, 1, 2});
    engine.Frames(1);
    EXPECT_EQ(Cast(3), "9");
    // Moved between two rays of one frame: seen after an explicit sync.
    engine.Find("Rig")->SetLocalScale({1, 1, 1});
    engine.Frames(1);
    EXPECT_EQ(Cast(3), "4.5");
    engine.Find("Rig/Box")->SetLocalPosition({0, 0, 7});
    engine->Physics().SyncTransforms();
    EXPECT_EQ(Cast(3), "6.5");
}

// A body is visited only when its object moved or it was told; a move or scale from above
// counts as its own.
TEST_F(PhysicsSyncTest, ABodyFollowsWhatMovesItsObject) {
    EXPECT_EQ(Cast(6, 5), "4.5");
    SceneObject* cart = engine.Find("Cart");
    cart->SetPosition({0, 0, 2});
    engine.Frames(1);
    EXPECT_EQ(Cast(6, 5), "6.5");
    cart->SetPosition({0, 0, 0});
    cart->SetLocalScale({1, 1, 2});
    engine.Frames(1);
    EXPECT_EQ(Cast(6, 5), "9");
    // Frames with nothing moved leave it where it is.
    engine.Frames(3);
    EXPECT_EQ(Cast(6, 5), "9");
    // Made dynamic by a script, it falls out of the ray's path.
    ScenarioRunner runner(*engine);
    ASSERT_TRUE(
        runner.RunText("set @Cart/Car:RigidBody isKinematic false\nframes 30\n", "fall.scn"));
    EXPECT_EQ(Cast(6, 5), "-");
}

TEST_F(PhysicsSyncTest, AColliderReenabledAfterAMoveIsWhereItsObjectIs) {
    SceneObject* lone = engine.Find("Lone");
    auto* collider = lone->GetComponent<Collider>();
    collider->SetEnabled(false);
    lone->SetPosition({0, 0, 12});
    engine.Frames(1);
    EXPECT_EQ(Cast(4), "-");
    collider->SetEnabled(true);
    EXPECT_EQ(Cast(4), "11.5");
    // And keeps following after it came back.
    lone->SetPosition({0, 0, 10});
    engine.Frames(1);
    EXPECT_EQ(Cast(4), "9.5");

    // The same through the object: deactivated, moved, active again.
    lone->SetActive(false);
    lone->SetPosition({0, 0, 3});
    engine.Frames(1);
    EXPECT_EQ(Cast(4), "-");
    lone->SetActive(true);
    engine.Frames(1);
    EXPECT_EQ(Cast(4), "2.5");
}

TEST_F(PhysicsSyncTest, AScriptsMoveTeleportsTheCollider) {
    ScenarioRunner runner(*engine);
    ASSERT_TRUE(runner.RunText("move @Lone 0 0 20\nframes 1\n", "teleport.scn"));
    EXPECT_EQ(Cast(4), "19.5");
    ASSERT_TRUE(runner.RunText("move @Rig 0 0 -1\nframes 1\n", "teleport.scn"));
    EXPECT_EQ(Cast(3), "3.5");
    // A field written by a script applies at once, as a setter does.
    ASSERT_TRUE(runner.RunText("set @Lone:Collider size [1,1,3]\n", "teleport.scn"));
    EXPECT_EQ(Cast(4), "18.5");
}

} // namespace
} // namespace sneak::test
