/*
 * Builds a level file into a scene and runs the navigation point check on it, once unchanged and
 * once with a single patrol point moved far away. The good level must give no errors, so the one
 * error expected from the changed copy comes from the move. The copy goes through a temporary file
 * because the scene builder takes a path.
 */
#include "game/ai/NavPointCheck.hpp"
#include "platform/scene/SceneBuild.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace sneak::test {
namespace {

DataErrors CheckFile(TestEngine& engine, const std::filesystem::path& file) {
    SceneBuild build(engine->GetWorld(), "check", -1, file, AssetDir() / "prefabs");
    build.Finish();
    EXPECT_TRUE(build.Ok()) << (build.Errors().empty() ? "" : build.Errors()[0].Message());
    Scene scene = build.TakeScene();
    DataErrors errors;
    game::CheckNavPoints(scene, errors);
    return errors;
}

TEST(NavPointCheckTest, PointsOnTheMeshPassAndOneOffItIsNamed) {
    TestEngine engine;
    EXPECT_TRUE(CheckFile(engine, FixtureDir() / "prank_level.scene.json").empty());

    // Move the first patrol point of the owner's first level far outside the house.
    std::ifstream in(FixtureDir() / "prank_level.scene.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    std::string moved;
    std::function<void(nlohmann::json&, const std::string&)> walk = [&](nlohmann::json& o,
                                                                        const std::string& path) {
        for (auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "EnemyController") {
                std::string ref = c["patrolPoints"][0]["patrolPoints"][0];
                // The reference's first character, the '@', is dropped to leave an object path.
                // With several controllers in the scene, the last one visited wins.
                moved = ref.substr(1);
            }
        if (o.contains("children"))
            for (auto& child : o["children"])
                walk(child, path + "/" + o.value("name", ""));
    };
    for (auto& o : scene["objects"])
        walk(o, "");
    ASSERT_FALSE(moved.empty());
    // Follows the path one name at a time: "Points/A" looks for Points in this list, then for A
    // among its children. The search stays with the first object of a matching name, even if the
    // rest of the path fails under it.
    std::function<bool(nlohmann::json&, std::string_view)> place = [&](nlohmann::json& list,
                                                                       std::string_view path) {
        size_t slash = path.find('/');
        std::string head(path.substr(0, slash));
        for (auto& o : list)
            if (o.value("name", "") == head) {
                if (slash == std::string_view::npos) {
                    o["transform"]["position"] = {500, 0, 500};
                    return true;
                }
                return o.contains("children") && place(o["children"], path.substr(slash + 1));
            }
        return false;
    };
    ASSERT_TRUE(place(scene["objects"], moved));
    // The pid keeps test runs of other checkouts on this machine apart.
    auto file = std::filesystem::temp_directory_path() /
                ("sneak_navpoint_check_" + std::to_string(::getpid()) + ".scene.json");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is read back.
    std::ofstream(file) << scene.dump();
    DataErrors errors = CheckFile(engine, file);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].reason.find("patrol point of level 0 @" + moved), std::string::npos)
        << errors[0].reason;
    EXPECT_NE(errors[0].reason.find("off the navigation mesh"), std::string::npos);
}

} // namespace
} // namespace sneak::test
