/*
 * Builds a throwaway asset folder holding one deliberately broken scene, then compares the full
 * list of problems the scene check reports with the expected one. The real assets are copied in
 * beside the generated scene, an engine is created on that folder, and its check result is
 * flattened to "path reason" strings.
 */
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sneak::test {
namespace {

// `sneakhouse check` on a scene whose collider and body values cannot work.
TEST(PhysicsCheckTest, BadColliderAndBodyValuesAreReportedWithTheirObject) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("sneak_physcheck_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // The scene list and the scenes folder are left out because the test writes its own, so "Bad"
    // becomes the only scene, at index 0.
    for (const auto& entry : std::filesystem::directory_iterator(AssetDir()))
        if (entry.path().filename() != "scenes" && entry.path().filename() != "scenes.json")
            std::filesystem::copy(entry.path(), dir / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
    std::ofstream(dir / "scenes.json") << R"({ "scenes": ["Bad"] })";
    std::ofstream(dir / "scenes" / "Bad.scene.json") << R"({ "objects": [
        { "name": "Ok", "collider": { "shape": "sphere" }, "rigidbody": {} },
        { "name": "Room", "children": [
            { "name": "Flat", "collider": { "size": [1, 0, 1] } },
            { "name": "Ball", "collider": { "shape": "sphere", "radius": -1 } },
            { "name": "Bare", "collider": { "shape": "mesh" } },
            { "name": "Ghost", "collider": { "shape": "capsule" }, "rigidbody": { "mass": 0 } } ] } ] })";
    TestEngine registers;
    DataErrors errors;
    EngineOptions options;
    options.assetDir = dir;
    auto checker = Engine::Create(options, errors);
    ASSERT_NE(checker, nullptr) << (errors.empty() ? "" : errors[0].Message());
    errors = checker->Scenes().Check(0);
    // The checker goes before the folder it was opened on is deleted.
    checker.reset();
    std::filesystem::remove_all(dir);

    std::vector<std::string> got;
    for (const DataError& e : errors)
        got.push_back(e.path + " " + e.reason);
    // Whole vectors are compared, so an extra, missing or reordered report fails. Paths count from
    // 0: Room is objects/1 and Ghost its children/3. Ok must add nothing.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "/objects/1/children/0 Collider: a box needs a size above 0 on every axis",
                       "/objects/1/children/1 Collider: a sphere needs a radius above 0",
                       "/objects/1/children/2 Collider: a mesh collider needs a Mesh",
                       "/objects/1/children/3 RigidBody: mass must be above 0"}));
}

} // namespace
} // namespace sneak::test
