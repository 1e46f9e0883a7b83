/*
 * Runs the two operations of GenerateColliders on a small hierarchy and checks which children have
 * a collider afterwards. Each operation also removes the component itself, so a test can call only
 * one of them per loaded scene.
 */
#include "game/sequences/GenerateColliders.hpp"
#include "platform/physics/Collider.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// The three children are the three cases: a mesh with a collider, a mesh without one, and an
// object with neither.
const char* kHierarchy = R"({ "objects": [
    { "name": "Tool", "components": [ { "type": "GenerateColliders" } ],
      "children": [
        { "name": "HasOne", "mesh": { "shape": "box" }, "collider": { "shape": "box" } },
        { "name": "Bare", "mesh": { "shape": "box" } },
        { "name": "Plain" } ] } ] })";

TEST(GenerateColliders, GivesBareMeshesAMeshColliderAndGoes) {
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(kHierarchy).empty());
    engine.Frames(1);
    engine.Find("Tool")->GetComponent<game::GenerateColliders>()->GanerateColliders();
    // The results are read one frame after the call, so the test does not require them to show at
    // once.
    engine.Frames(1);
    EXPECT_EQ(engine.Find("Tool")->GetComponent<game::GenerateColliders>(), nullptr);
    Collider* added = engine.Find("Tool/Bare")->GetComponent<Collider>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->shape, ColliderShape::Mesh);
    // A collider that was already there keeps its box shape and is not replaced by a mesh one.
    EXPECT_EQ(engine.Find("Tool/HasOne")->GetComponent<Collider>()->shape, ColliderShape::Box);
    EXPECT_EQ(engine.Find("Tool/Plain")->GetComponent<Collider>(), nullptr);
}

TEST(GenerateColliders, RemoveCollidersTakesThemAwayAndGoes) {
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(kHierarchy).empty());
    engine.Frames(1);
    engine.Find("Tool")->GetComponent<game::GenerateColliders>()->RemoveColliders();
    engine.Frames(1);
    EXPECT_EQ(engine.Find("Tool")->GetComponent<game::GenerateColliders>(), nullptr);
    EXPECT_EQ(engine.Find("Tool/HasOne")->GetComponent<Collider>(), nullptr);
}

} // namespace
} // namespace sneak::test
