/*
 * Drops a cake onto a floor and counts the rigid bodies on its parts afterwards; a part has come
 * loose when it has a body of its own. Each table row fills in the scene text, and the cake is
 * armed or not before the fall begins.
 */
#include "game/gameplay/AddComponents.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

// A cake of three parts falls onto a floor; the floor's tag and whether the cake was
// thrown (armed) decide whether it breaks.
struct BreakCase {
    const char* what;
    const char* floorTag;
    bool armed;
    bool firstPartHasBody; // a part that carries its own body from the start
    bool breaks;
};
// GoogleTest finds this by the argument's namespace and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.what;
}

std::string CakeScene(const BreakCase& c) {
    const std::string firstPartBody = c.firstPartHasBody ? R"(, "rigidbody": { })" : "";
    // The floor's top lies at y = 0. The cake's own box reaches 0.25 below its origin and the
    // parts just 0.15, so the cake's box lands first and it rests near y = 0.25.
    return R"({ "objects": [
      { "name": "Floor", "tag": ")" +
           std::string(c.floorTag) + R"(", "transform": { "position": [0, -0.5, 0] },
        "collider": { "shape": "box", "size": [20, 1, 20] } },
      { "name": "Cake", "transform": { "position": [0, 1, 0] }, "rigidbody": { },
        "collider": { "shape": "box", "center": [0, -0.2, 0], "size": [1.2, 0.1, 0.5] },
        "components": [ { "type": "AddComponents" } ],
        "children": [
          { "name": "Part0", "transform": { "position": [-0.3, 0, 0] },
            "collider": { "shape": "box", "size": [0.3, 0.3, 0.3] })" +
           firstPartBody + R"( },
          { "name": "Part1", "collider": { "shape": "box", "size": [0.3, 0.3, 0.3] } },
          { "name": "Part2", "transform": { "position": [0.3, 0, 0] },
            "collider": { "shape": "box", "size": [0.3, 0.3, 0.3] } } ] } ] })";
}

// Counts instead of asking for one body, so a second body added to the same part would show.
int BodiesOn(const SceneObject& o) {
    int n = 0;
    for (const auto& c : o.Components())
        if (dynamic_cast<const RigidBody*>(c.get())) ++n;
    return n;
}

class AddComponentsTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(AddComponentsTest, PartsComeLooseOnlyWhenAThrownCakeMeetsTheGround) {
    const BreakCase& c = GetParam();
    TestEngine engine;
    DataErrors errors = engine.LoadText(CakeScene(c));
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    // Armed before time advances, so the flag is set when the cake touches the floor.
    if (c.armed) engine.Find("Cake")->GetComponent<game::AddComponents>()->Arm();
    engine.Advance(2);

    const float y = engine.Find("Cake")->Position().y;
    // Without this check, a cake that never reached the floor would pass the rows that expect no
    // break.
    ASSERT_TRUE(y > 0 && y < 0.6f) << "the cake has landed on the floor, at " << y;
    for (const std::string part : {"Cake/Part0", "Cake/Part1", "Cake/Part2"}) {
        const bool ownBody = c.firstPartHasBody && part == "Cake/Part0";
        // A part with its own body expects 1 even when the cake breaks: the break must not add a
        // second.
        const int expected = c.breaks || ownBody ? 1 : 0;
        EXPECT_EQ(BodiesOn(*engine.Find(part)), expected) << c.what << ": " << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Landings, AddComponentsTest,
    ::testing::Values(BreakCase{"thrown onto the ground", "Ground", true, false, true},
                      BreakCase{"thrown onto a table", "Table", true, false, false},
                      BreakCase{"lying on the ground, never thrown", "Ground", false, false, false},
                      BreakCase{"a part with its own body gains none", "Ground", true, true,
                                true}));

} // namespace
} // namespace sneak::test
