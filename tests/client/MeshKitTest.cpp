/*
 * Checks the triangle meshes that the kit's builders append to a KitMesh: winding, normals, bounds
 * and covered area. The shape tests fill an empty mesh and read its corners back by index, and the
 * convex shapes share one check for facing outward. The last test takes named models from a test
 * engine and measures each built mesh against its model's size.
 */
#include "client/MeshKit.hpp"
#include "platform/app/Engine.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace sneak::client {
namespace {

Vec3 At(const KitMesh& m, uint32_t i) {
    const float* p = m.vertices[i].position;
    return {p[0], p[1], p[2]};
}

// Every triangle of a convex piece faces away from its middle, as back-face culling needs,
// and its vertex normals agree with the face.
void ExpectFacingOut(const KitMesh& m, const char* what) {
    ASSERT_FALSE(m.indices.empty()) << what;
    // "Outward" is judged from the centre of the bounds, so `min` and `max` must be up to date
    // before the call. A concave shape could fail here even when it is wound correctly.
    Vec3 middle = (m.min + m.max) * 0.5f;
    int wrong = 0, badNormals = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = At(m, m.indices[i]), b = At(m, m.indices[i + 1]), c = At(m, m.indices[i + 2]);
        Vec3 n = Cross(b - a, c - a);
        // A triangle without area has a zero cross product, so `<= 0` counts it as wrong too.
        wrong += Dot(n, (a + b + c) / 3.0f - middle) <= 0;
        const float* vn = m.vertices[m.indices[i]].normal;
        badNormals += Dot(n, Vec3{vn[0], vn[1], vn[2]}) <= 0;
    }
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_EQ(badNormals, 0) << what;
}

TEST(MeshKit, ConvexPiecesWindOutwardWithinTheirSize) {
    const Vec3 size{0.6f, 1.2f, 0.4f};
    struct Case {
        const char* name;
        std::function<void(KitMesh&)> add;
    } cases[] = {
        {"box", [&](KitMesh& m) { AddBox(m, size); }},
        {"rounded box", [&](KitMesh& m) { AddRoundedBox(m, size, 0.1f); }},
        {"cylinder", [&](KitMesh& m) { AddCylinder(m, size, 12); }},
        {"cone", [&](KitMesh& m) { AddCone(m, size, 12); }},
        {"sphere", [&](KitMesh& m) { AddSphere(m, size, 12); }},
        {"capsule",
         [&](KitMesh& m) {
             AddCapsule(m, {0.4f, 1.2f, 0.4f}, 12);
         }},
        {"extrusion",
         [&](KitMesh& m) {
             AddExtrusion(m, {{0, 0}, {0.6f, 0}, {0.6f, 1.2f}, {0.3f, 1.4f}, {0, 1.2f}}, 0.4f);
         }},
    };
    for (const Case& c : cases) {
        KitMesh m;
        c.add(m);
        m.Place(0, Vec3::One(), Quat::Identity(), {}); // bounds
        ExpectFacingOut(m, c.name);
        Vec3 extent = m.max - m.min;
        // The extrusion's outline peaks at y 1.4; the other shapes are asked for a height of 1.2.
        EXPECT_LE(extent.y, 1.4f + 1e-4f) << c.name;
        EXPECT_GT(extent.y, 0.39f) << c.name;
    }
}

TEST(MeshKit, AnOutlineWithANotchIsFilledWithoutCoveringTheNotch) {
    // A "U": the notch between the arms stays open.
    KitMesh m;
    AddExtrusion(m, {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0.2f);
    double area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = At(m, m.indices[i]), b = At(m, m.indices[i + 1]), c = At(m, m.indices[i + 2]);
        // Only the cap at z 0.1, half the depth of 0.2, is measured. The outline is 3 by 2 less a
        // notch of 1 by 1, so 5; a filled notch would give 6, and overlapping triangles would
        // raise the sum as well.
        if (std::fabs(a.z - 0.1f) < 1e-5f && std::fabs(b.z - 0.1f) < 1e-5f &&
            std::fabs(c.z - 0.1f) < 1e-5f)
            area += Cross(b - a, c - a).Length() / 2;
    }
    EXPECT_NEAR(area, 5.0, 1e-4) << "the U's face, without the notch";
}

TEST(MeshKit, EveryModelBuildsAndFillsTheMeshSizeItIsGiven) {
    test::TestEngine engine;
    for (const char* name :
         {"sofa",     "bed",     "tv",     "table",  "wardrobe", "counter", "sink",
          "bath",     "desk",    "laptop", "window", "door",     "key",     "spikes",
          "scissors", "lighter", "cake",   "oilcan", "hammer",   "bag",     "mannequin"}) {
        const Model* model = engine->Models().Find(name);
        ASSERT_NE(model, nullptr) << name;
        KitMesh m;
        // Built at twice the model's size, so each ratio below should come out near 2.
        BuildModel(m, *model, model->size * 2.0f, {0, 1, 0});
        EXPECT_GT(m.indices.size(), 36u) << name;
        Vec3 extent = m.max - m.min;
        for (float e :
             {extent.x / model->size.x, extent.y / model->size.y, extent.z / model->size.z}) {
            EXPECT_GT(e, 1.6f) << name; // its parts reach near the edges of its size
            EXPECT_LT(e, 2.3f) << name;
        }
        EXPECT_NEAR((m.min.y + m.max.y) / 2, 1.0f, 0.25f * model->size.y) << name;
    }
}

} // namespace
} // namespace sneak::client
