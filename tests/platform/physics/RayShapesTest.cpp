// Rays against boxes, spheres and capsules are solved in closed form: each ray here is
// cast through the facade and through Bullet's own ray test on the same world, and both
// must meet the same collider at the same place.

#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsNative.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "support/TestEngine.hpp"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace sneak::test {
namespace {

// Shapes 10 m apart along X: a turned box with an offset centre, a plain cube, a sphere
// under a non-uniform scale, a capsule lying along X, and a scaled turned box on a body.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "Turned", "transform": { "position": [0, 0, 0], "rotation": [0, 30, 20] },
      "collider": { "shape": "box", "size": [2, 1, 3], "center": [0, 0.5, 0] } },
    { "name": "Cube", "transform": { "position": [10, 0, 0] },
      "collider": { "shape": "box", "size": [2, 2, 2] } },
    { "name": "Ball", "transform": { "position": [20, 0, 0], "scale": [2, 1, 1] },
      "collider": { "shape": "sphere", "radius": 0.75 } },
    { "name": "Pill", "transform": { "position": [30, 0, 0], "rotation": [0, 0, 90] },
      "collider": { "shape": "capsule", "radius": 0.5, "height": 3 } },
    { "name": "Crate", "transform": { "position": [40, 0, 0], "rotation": [0, 45, 0],
                                      "scale": [1, 2, 0.5] },
      "collider": { "shape": "box", "size": [1, 1, 1] },
      "rigidbody": { "isKinematic": true } }
  ]
})";

// What one ray met, in a form both ray tests can fill so their answers compare field by field. On
// a miss the other fields keep their defaults and mean nothing.
struct Seen {
    bool hit = false;
    std::string object;
    float distance = 0;
    Vec3 normal;
};

class RayShapesTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no ray is judged against a scene
    // that failed to load.
    void SetUp() override {
        DataErrors errors = engine.LoadText(kScene);
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
    }
    // Passes the direction on as given, without normalising it, so slanted and zero directions
    // reach the facade untouched. The hit's object is read only after a reported hit.
    Seen Facade(Vec3 origin, Vec3 dir, float length) {
        RaycastHit hit;
        Seen s;
        s.hit = engine->Physics().Raycast(origin, dir, length, kAllLayers, hit);
        if (s.hit) s = {true, hit.object->Name(), hit.distance, hit.normal};
        return s;
    }
    // Bullet casts between two points and reports how far along the segment it hit, so the end
    // point is built from the unit direction and the fraction is scaled back by the length: a
    // fraction of 0.4 on a 10 m ray is 4 m. It needs a direction with some length, which the
    // caller checks first.
    Seen Bullet(Vec3 origin, Vec3 dir, float length) {
        const Vec3 end = origin + dir.Normalized() * length;
        const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        NativeWorld(engine->Physics()).rayTest(from, to, cb);
        Seen s;
        if (!cb.hasHit()) return s;
        // The shapes stand 10 m apart along X, so the hit object's pose names it.
        static const char* const kNames[] = {"Turned", "Cube", "Ball", "Pill", "Crate"};
        // Rounding absorbs small offsets of the pose: x = 20 gives 2, "Ball", and the 0.5 m centre
        // offset of the turned box could shift its quotient by at most 0.05, which still gives 0.
        const long i = std::lround(cb.m_collisionObject->getWorldTransform().getOrigin().x() / 10);
        const btVector3& n = cb.m_hitNormalWorld;
        // An index outside the table becomes "?", which matches no object, so a stray pose fails
        // the comparison instead of reading past the array.
        return {true,
                i >= 0 && i < 5 ? kNames[i] : "?",
                float(cb.m_closestHitFraction) * length,
                {float(n.x()), float(n.y()), float(n.z())}};
    }
    TestEngine engine;
};

std::string Describe(const Seen& s) {
    if (!s.hit) return "-";
    return s.object + "@" + std::to_string(s.distance) + " n(" + std::to_string(s.normal.x) + "," +
           std::to_string(s.normal.y) + "," + std::to_string(s.normal.z) + ")";
}

TEST_F(RayShapesTest, EveryShapeMeetsTheRayWhereBulletDoes) {
    struct Case {
        const char* what;
        Vec3 origin, dir;
        float length;
        const char* expect; // the object hit, or "-" for none
        // NAN marks a case with no hand-worked distance; only the object and the agreement with
        // Bullet are checked then.
        float exact = NAN;  // the distance worked out by hand, where it is simple
    };
    // The exact distances follow from the scene. The cube spans x 9 to 11, so a ray from x = 5
    // travels 4. The ball takes its largest scale, 0.75 * 2 = 1.5, and is met from x = 15 at 18.5,
    // after 3.5. The pill's height of 3 includes its caps, whose centres lie at x 29 and 31: from
    // x = 26 at y = 0.4 the distance is 3 - sqrt(0.25 - 0.16) = 2.7. Near misses use a length of 8
    // so that they end before the next shape.
    const Case cases[] = {
        {"turned box, head on", {-5, 0.3f, 0.2f}, {1, 0, 0}, 100, "Turned"},
        {"turned box, from above", {0.1f, 6, -0.2f}, {0, -1, 0}, 10, "Turned"},
        {"turned box, aslant", {-4, 3, -4}, {1, -0.7f, 1}, 20, "Turned"},
        {"start inside the turned box: the next shape", {0, 0.4f, 0}, {1, 0, 0}, 100, "Cube"},
        {"cube face", {5, 0.2f, -0.3f}, {1, 0, 0}, 100, "Cube", 4},
        {"cube face from below", {10.3f, -6, 0.1f}, {0, 1, 0}, 100, "Cube", 5},
        {"grazing just inside the cube's top", {5, 0.99f, 0}, {1, 0, 0}, 8, "Cube", 4},
        {"grazing just above the cube's top", {5, 1.01f, 0}, {1, 0, 0}, 8, "-"},
        {"sliding along the cube's side, outside", {5, 0, 1.02f}, {1, 0, 0}, 8, "-"},
        {"stops short of the cube", {5, 0, 0}, {1, 0, 0}, 3.9f, "-"},
        {"just reaches the cube", {5, 0, 0}, {1, 0, 0}, 4.1f, "Cube", 4},
        {"ball, centre", {15, 0, 0}, {1, 0, 0}, 10, "Ball", 3.5},
        {"ball, off centre and slanted", {20.4f, 5, 0.6f}, {0, -1, 0.1f}, 10, "Ball"},
        {"ball, grazing inside",
         {20, 5, 1.45f},
         {0, -1, 0},
         10,
         "Ball",
         5 - std::sqrt(1.5f * 1.5f - 1.45f * 1.45f)},
        {"ball, grazing outside", {20, 5, 1.55f}, {0, -1, 0}, 10, "-"},
        {"start inside the ball", {20, 0, 0}, {0, 1, 0}, 10, "-"},
        {"pill, its side", {30.5f, 5, 0.1f}, {0, -1, 0}, 10, "Pill", 5 - std::sqrt(0.25f - 0.01f)},
        {"pill, its end along the axis",
         {25, 0.1f, 0},
         {1, 0, 0},
         10,
         "Pill",
         4 - std::sqrt(0.25f - 0.01f)},
        {"pill, its rounded end aslant", {27, 2, 0}, {1, -0.9f, 0.1f}, 10, "Pill"},
        {"pill, parallel to its axis inside the radius",
         {26, 0.4f, 0},
         {1, 0, 0},
         10,
         "Pill",
         3 - std::sqrt(0.25f - 0.16f)},
        {"pill, parallel to its axis outside the radius", {26, 0.55f, 0}, {1, 0, 0}, 8, "-"},
        {"start inside the pill", {31, 0, 0}, {0, 0, 1}, 10, "-"},
        {"crate on a body, scaled and turned", {40.1f, 0.5f, -5}, {0, 0, 1}, 10, "Crate"},
        {"crate from above", {40.05f, 5, 0.05f}, {0, -1, 0}, 10, "Crate"},
        {"a ray of almost no length", {5, 0, 0}, {1, 0, 0}, 1e-4f, "-"},
        {"a ray of no length", {5, 0, 0}, {1, 0, 0}, 0, "-"},
        {"a ray with no direction", {5, 0, 0}, {0, 0, 0}, 10, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen ours = Facade(c.origin, c.dir, c.length);
        EXPECT_EQ(ours.hit ? ours.object : "-", c.expect) << Describe(ours);
        // NAN is within tolerance of nothing, so the comparison must be skipped rather than left
        // to pass.
        if (!std::isnan(c.exact)) {
            EXPECT_NEAR(ours.distance, c.exact, 1e-4f);
        }
        // The facade's answer has already been checked above; only the comparison is skipped.
        // Writing the test as !(length > 0) would also catch a NaN length.
        if (!(c.length > 0) || c.dir.Length() == 0) continue; // Bullet is not asked these
        const Seen theirs = Bullet(c.origin, c.dir, c.length);
        // Fatal on purpose: past this line both sides agree on hit or miss, so a hit in ours means
        // the fields of theirs are filled too.
        ASSERT_EQ(ours.hit, theirs.hit) << Describe(ours) << " against " << Describe(theirs);
        if (!ours.hit) continue;
        EXPECT_EQ(ours.object, theirs.object);
        // Bullet's iterative cast stops once it is within a centimetre of the surface.
        EXPECT_NEAR(ours.distance, theirs.distance, 1e-2f) << Describe(theirs);
        // For unit normals a dot product above 0.99 allows about 8 degrees between them. An
        // overlong normal could pass that too, hence the separate length check below.
        EXPECT_GT(Dot(ours.normal, theirs.normal), 0.99f)
            << Describe(ours) << " against " << Describe(theirs);
        EXPECT_NEAR(ours.normal.Length(), 1, 1e-4f);
    }
}

} // namespace
} // namespace sneak::test
