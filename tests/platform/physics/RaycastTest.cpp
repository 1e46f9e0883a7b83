#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/reflect/Registry.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

// Rays from the origin along +Z through phys_rays: a trigger (layer 7) at z 1, boxes
// and round shapes behind it on layers 3, 5, 3, 9 and 12.
class RaycastTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("phys_rays");
        engine.Frames(1);
    }
    PhysicsWorld& Physics() { return engine->Physics(); }
    // Gives "-" for a miss, otherwise the object's name and the distance rounded to hundredths,
    // which lets float noise in the hit distance pass an exact text comparison.
    std::string Cast(uint32_t mask, QueryTriggers triggers = QueryTriggers::UseDefault,
                     float maxDistance = 100, Vec3 origin = {0, 0, 0}) {
        RaycastHit hit;
        if (!Physics().Raycast(origin, {0, 0, 1}, maxDistance, mask, hit, triggers)) return "-";
        return hit.object->Name() + "@" + FormatFloat(std::round(hit.distance * 100) / 100);
    }
    TestEngine engine;
};

TEST_F(RaycastTest, NearestHitOnTheMaskedLayers) {
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        float maxDistance;
        std::string expected;
    } cases[] = {
        {LayerMask(), QueryTriggers::UseDefault, 100, "Zone@0.9"}, // triggers hit by default
        {LayerMask(), QueryTriggers::Ignore, 100, "Near@1.5"},
        {LayerMask::Of({3}), QueryTriggers::UseDefault, 100, "Near@1.5"},
        {LayerMask::Of({5}), QueryTriggers::UseDefault, 100, "Far@4.5"},
        {LayerMask::Of({5, 9}), QueryTriggers::UseDefault, 100, "Far@4.5"},
        {LayerMask::Of({9}), QueryTriggers::UseDefault, 100, "Pillar@10"}, // mesh collider, scaled
        {LayerMask::Of({12}), QueryTriggers::UseDefault, 100, "Crate@13.5"},
        {LayerMask::Of({7}), QueryTriggers::Ignore, 100, "-"},
        {LayerMask::Of({4}), QueryTriggers::UseDefault, 100, "-"},
        {LayerMask::Of({3}), QueryTriggers::UseDefault, 1.4f, "-"}, // out of reach
        {LayerMask(0), QueryTriggers::UseDefault, 100, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cast(c.mask, c.triggers, c.maxDistance), c.expected)
            << "mask " << c.mask.bits << ", max " << c.maxDistance;
}

TEST_F(RaycastTest, HitCarriesColliderPointNormalAndBody) {
    RaycastHit hit;
    // The direction has length 2 on purpose: the hit point must still be at z 1.5, so the
    // direction's length must not stretch the result.
    ASSERT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 2}, 100, LayerMask::Of({3}), hit));
    EXPECT_EQ(hit.collider, engine.Find("Near")->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidBody, nullptr);
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    ASSERT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerMask::Of({12}), hit));
    EXPECT_EQ(hit.rigidBody, engine.Find("Crate")->GetComponent<RigidBody>());
    EXPECT_EQ(hit.collider->AttachedRigidBody(), hit.rigidBody);
}

TEST_F(RaycastTest, WorldDefaultForTriggersAndItsOverride) {
    // The world's flag decides only for UseDefault; a query that asks for Hit still meets the
    // trigger.
    Physics().queriesHitTriggers = false;
    EXPECT_EQ(Cast(kAllLayers), "Near@1.5");
    EXPECT_EQ(Cast(kAllLayers, QueryTriggers::Hit), "Zone@0.9");
}

TEST_F(RaycastTest, OtherLayersNeitherBlockNorCountAndChangesShowAtOnce) {
    // Layers are read at query time: a layer changed mid-frame counts for the next ray.
    engine.Find("Near")->layer = 4;
    // No frame runs between the change and the ray. With Near off layer 3, the ray passes through
    // it to the next box on that layer.
    EXPECT_EQ(Cast(LayerMask::Of({3})), "Farthest@7.5");
    engine.Find("Near")->layer = 3;
    engine.Find("Near")->SetActive(false);
    EXPECT_EQ(Cast(LayerMask::Of({3})), "Farthest@7.5");
    engine.Find("Near")->SetActive(true);
    EXPECT_EQ(Cast(LayerMask::Of({3})), "Near@1.5");
}

TEST_F(RaycastTest, MovedCollidersAndChangedShapesAreSeenNextFrame) {
    engine.Find("Near")->SetPosition({0, 0, 3});
    // A field written by name, as a script's `set` or an animated field does.
    Collider* far = engine.Find("Far")->GetComponent<Collider>();
    // Far is met at 4.5 before the write and at 4 after it: with its centre at z 5, a radius of
    // 1.0 brings its surface half a metre nearer.
    DataErrors errors;
    LoadContext ctx("test", errors);
    ASSERT_TRUE(far->WriteField(*far->Type()->FindField("radius"), 1.0, ctx));
    engine.Frames(1);
    EXPECT_EQ(Cast(LayerMask::Of({3})), "Near@2.5");
    EXPECT_EQ(Cast(LayerMask::Of({5})), "Far@4");

    // Within a frame, an explicit sync makes the move count.
    engine.Find("Near")->SetPosition({0, 0, 4});
    Physics().SyncTransforms();
    EXPECT_EQ(Cast(LayerMask::Of({3})), "Near@3.5");
}

TEST_F(RaycastTest, RayStartingInsideAColliderDoesNotHitIt) {
    // The start at z 2 lies within Near, whose front is at 1.5. Farthest, met at 7.5 from the
    // origin, is 7.5 - 2 = 5.5 away from here.
    EXPECT_EQ(Cast(LayerMask::Of({3}), QueryTriggers::UseDefault, 100, {0, 0, 2}), "Farthest@5.5");
}

TEST_F(RaycastTest, DegenerateRaysHitNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics().Raycast({0, 0, 0}, {0, 0, 0}, 100, kAllLayers, hit));
    EXPECT_FALSE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, 0, kAllLayers, hit));
    EXPECT_FALSE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, -5, kAllLayers, hit));
    // NaN compares false with everything, so a plain "length <= 0" check would let it through.
    EXPECT_FALSE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, std::nanf(""), kAllLayers, hit));
    // An endless ray is clipped, not broken.
    EXPECT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, LayerMask::Of({3}), hit));
    EXPECT_EQ(hit.object->Name(), "Near");
}

// A list names layers and a number gives the bits themselves: [9, 12, 14] sets bits 9, 12 and 14,
// while 4294967295 sets all 32. Layers run from 0 to 31, so 32 is the first one refused.
TEST(LayerMaskTest, ReadsListsAndBitsAndRejectsBadLayers) {
    TestEngine engine;
    struct Case {
        const char* value;
        uint32_t bits;
        const char* error; // part of the reason, or null when it loads
    } cases[] = {
        {"[9, 12, 14]", (1u << 9) | (1u << 12) | (1u << 14), nullptr},
        {"[]", 0, nullptr},
        {"4294967295", 0xFFFFFFFFu, nullptr},
        {"[32]", 0, "layer 32 out of range"},
        {"-1", 0, "out of range"},
        {"\"all\"", 0, "expected a list of layers"},
    };
    for (const Case& c : cases) {
        LayerMask mask;
        nlohmann::json j = nlohmann::json::parse(c.value);
        DataErrors errors;
        LoadContext ctx("f", errors);
        bool ok = FieldTraits<LayerMask>::Load(mask, j, ctx);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.value;
            EXPECT_EQ(mask.bits, c.bits) << c.value;
        } else {
            EXPECT_FALSE(ok) << c.value;
            // Fatal, because the next line reads the first error.
            ASSERT_FALSE(errors.empty()) << c.value;
            EXPECT_NE(errors[0].reason.find(c.error), std::string::npos) << errors[0].reason;
        }
    }
}

} // namespace
} // namespace sneak::test
