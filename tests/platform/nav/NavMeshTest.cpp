#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "platform/scene/SceneBuild.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sneak::test {
namespace {

bool LoggedErrorContaining(std::string_view part) {
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find(part) != std::string::npos) return true;
    return false;
}

// nav_house: a 20 x 20 floor split by a wall along z from -10 to 2, a door (no mark) in
// the gap beyond it, a table obstacle, an island floor apart at z 20, and an inactive
// obstacle that must not count.
class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override { engine.LoadFixture("nav_house"); }
    const NavMesh& Mesh() { return *engine->Navigation().Mesh(); }
    TestEngine engine;
};

TEST_F(NavMeshTest, BakedFromMarkedObjectsWhenTheSceneLoads) {
    ASSERT_NE(engine->Navigation().Mesh(), nullptr);
    EXPECT_FLOAT_EQ(Mesh().Settings().agentRadius, 0.4f);
    EXPECT_FLOAT_EQ(Mesh().Settings().agentHeight, 1.8f);
    struct Case {
        Vec3 point;
        bool on;
        const char* what;
    } cases[] = {
        {{-5, 0, -5}, true, "open floor"},
        {{0, 0, -4}, false, "inside the wall"},
        {{0, 0, 6}, true, "under the door: doors do not cut the mesh"},
        {{6, 0, 6}, false, "under the table"},
        {{6, 0.8f, 6}, false, "on the table: obstacles are never walked on"},
        {{-6, 0, 6}, true, "under an obstacle inactive in the data"},
        {{0, 0, 20}, true, "on the island"},
        {{0, 0, 15}, false, "in the gap before the island"},
        {{0, 0, 40}, false, "far off"},
        {{-5, 1.5f, -5}, true, "a spawn point above the floor"},
        {{-5, 5, -5}, false, "high above the floor"},
        {{-9.95f, 0, -5}, false, "off the edge the agent radius keeps clear"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mesh().IsOnMesh(c.point), c.on) << c.what;
}

TEST_F(NavMeshTest, PathStatusCompletePartialInvalid) {
    NavPath path;
    EXPECT_EQ(Mesh().CalculatePath({-5, 0, -5}, {5, 0, -5}, path), NavPathStatus::Complete);
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u); // around the wall's end
    EXPECT_NEAR(path.corners.back().x, 5.0f, 0.05f);
    bool aroundTheWall = false;
    for (Vec3 c : path.corners)
        aroundTheWall |= c.z > 2.0f;
    EXPECT_TRUE(aroundTheWall);
    EXPECT_GT(path.Length(), 16.0f); // the straight line is 10

    // The island cannot be reached: the path ends at the floor's edge nearest to it.
    EXPECT_EQ(Mesh().CalculatePath({-5, 0, -5}, {0, 0, 20}, path), NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_NEAR(path.corners.back().z, 9.6f, 0.15f);

    EXPECT_EQ(Mesh().CalculatePath({-5, 0, -5}, {0, 0, 40}, path), NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(Mesh().CalculatePath({0, 0, 40}, {-5, 0, -5}, path), NavPathStatus::Invalid);

    // Reusing a path object keeps its storage.
    Mesh().CalculatePath({-5, 0, -5}, {5, 0, -5}, path);
    const Vec3* storage = path.corners.data();
    Mesh().CalculatePath({-5, 0, -6}, {5, 0, -6}, path);
    EXPECT_EQ(path.corners.data(), storage);
}

// Bakes of one input share Recast's work; another input in between never gets its mesh.
TEST(NavBakeTest, EachInputGetsItsOwnMeshWhenBakesAlternate) {
    auto floor = [](float size) {
        NavBakeInput in;
        float h = size / 2;
        in.Add({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 2, 1, 0, 3, 2}, true);
        return in;
    };
    NavBakeInput small = floor(4), large = floor(40);
    std::string error;
    for (int pass = 0; pass < 2; ++pass) {
        auto a = NavMesh::Bake(small, error);
        auto b = NavMesh::Bake(large, error);
        auto c = NavMesh::Bake(small, error);
        ASSERT_TRUE(a && b && c) << error;
        EXPECT_TRUE(a->IsOnMesh({1, 0, 1}));
        EXPECT_FALSE(a->IsOnMesh({15, 0, 15}));
        EXPECT_TRUE(b->IsOnMesh({15, 0, 15}));
        EXPECT_TRUE(c->IsOnMesh({1, 0, 1}));
        EXPECT_FALSE(c->IsOnMesh({15, 0, 15}));
    }
}

// A hostile input cannot make the bake run for minutes: floors stacked over one another
// (the cost is their number squared) or overlapping without end are refused with the
// reason; a few storeys bake as ever.
TEST(NavBakeTest, WorkIsBoundedByStackedFloorsNotOnlyTheGroundPlane) {
    auto stack = [](int floors, float size) {
        NavBakeInput in;
        float h = size / 2;
        for (int f = 0; f < floors; ++f) {
            float y = 2.0f * float(f);
            in.Add({{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}}, {0, 2, 1, 0, 3, 2}, true);
        }
        return in;
    };
    struct Case {
        int floors;
        float size;
        const char* reason; // empty: it bakes
    };
    const Case cases[] = {
        {3, 20, ""},
        {200, 20, "too many floors or objects above one another"},
        {2000, 20, "floors stacked or overlapping too often"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.floors) + " floors");
        std::string error;
        auto mesh = NavMesh::Bake(stack(c.floors, c.size), error);
        if (*c.reason == 0) {
            ASSERT_TRUE(mesh) << error;
            EXPECT_TRUE(mesh->IsOnMesh({1, 4, 1}));
        } else {
            EXPECT_FALSE(mesh);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST_F(NavMeshTest, SceneWithoutMarksHasNoMeshAndNoFault) {
    Log::ClearCaptured();
    ASSERT_TRUE(engine.LoadText(R"({ "objects": [ { "name": "A" } ] })").empty());
    EXPECT_EQ(engine->Navigation().Mesh(), nullptr);
    EXPECT_FALSE(engine->Navigation().IsOnMesh({0, 0, 0}));
    EXPECT_FALSE(LoggedErrorContaining("navigation"));
}

// The check of a scene that is never loaded builds its mesh from the staged objects.
class NavCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("sneak_navcheck_" + std::to_string(::getpid()));
        // The real assets but for the scene list and scenes.
        std::filesystem::create_directories(dir / "scenes");
        for (const auto& entry : std::filesystem::directory_iterator(AssetDir()))
            if (entry.path().filename() != "scenes" && entry.path().filename() != "scenes.json")
                std::filesystem::copy(entry.path(), dir / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
        std::ofstream(dir / "scenes.json") << R"({ "scenes": ["Broken", "House", "Bare"] })";
        std::filesystem::copy_file(FixtureDir() / "nav_broken.scene.json",
                                   dir / "scenes" / "Broken.scene.json");
        std::filesystem::copy_file(FixtureDir() / "nav_house.scene.json",
                                   dir / "scenes" / "House.scene.json");
        std::ofstream(dir / "scenes" / "Bare.scene.json") << R"({ "objects": [
            { "name": "Settings", "components": [ { "type": "NavMeshSettings", "cellSize": 0 } ] },
            { "name": "Floor", "mesh": { "size": [10, 0.2, 10] }, "navmesh": { "area": "walkable" } },
            { "name": "Marker", "children": [
                { "name": "Empty", "navmesh": { "area": "obstacle" } } ] } ] })";
        TestEngine registers; // the types and the check
        DataErrors errors;
        EngineOptions options;
        options.assetDir = dir;
        checker = Engine::Create(options, errors);
        ASSERT_NE(checker, nullptr) << (errors.empty() ? "" : errors[0].Message());
    }
    void TearDown() override {
        checker.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<Engine> checker;
};

TEST_F(NavCheckTest, CheckReportsAMeshThatDoesNotBuild) {
    DataErrors broken = checker->Scenes().Check(0);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].file.find("Broken.scene.json"), std::string::npos);
    EXPECT_NE(broken[0].reason.find("the navigation mesh does not build: no walkable area"),
              std::string::npos)
        << broken[0].Message();

    EXPECT_TRUE(checker->Scenes().Check(1).empty());

    DataErrors bare = checker->Scenes().Check(2);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_EQ(bare[0].path, "/objects/0");
    EXPECT_EQ(bare[0].reason, "NavMeshSettings: cellSize must be at least 0.01");
    EXPECT_EQ(bare[1].path, "/objects/2/children/0/navmesh");
    EXPECT_NE(bare[1].reason.find("has no mesh or collider to bake"), std::string::npos);
}

// A load rejects what the check rejects, with the same reason.
TEST_F(NavCheckTest, LoadingABrokenSceneFailsWithTheCheckReason) {
    DataErrors errors;
    EXPECT_FALSE(checker->Scenes().LoadNow("Broken", errors));
    EXPECT_EQ(checker->Navigation().Mesh(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Message(), checker->Scenes().Check(0)[0].Message());
    EXPECT_TRUE(checker->GetWorld().ActiveScene().roots.empty());
}

} // namespace
} // namespace sneak::test
