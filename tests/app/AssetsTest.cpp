#include "Assets.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace sneak;

namespace {

// A machine in a temporary folder: an installed copy, a build tree with its checkout, a
// folder named by hand, and folders that are wrong in one way each.
class AssetsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sneak_assets_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const char* dir : {"usr/share/sneakhouse/assets", "build", "src/assets", "mine",
                                "no-list", "list-is-a-folder/scenes.json"})
            fs::create_directories(root_ / dir);
        for (const char* file : {"usr/games/sneakhouse", "build/sneakhouse", "a-file"})
            Touch(root_ / file);
        for (const char* dir : {"usr/share/sneakhouse/assets", "src/assets", "mine"})
            Touch(root_ / dir / "scenes.json");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "{}";
    }

    // The places of a binary at `exe`, built into root/build from root/src.
    AssetPlaces Places(const char* exe) const {
        AssetPlaces p;
        p.exe = root_ / exe;
        p.installed = "../share/sneakhouse/assets";
        p.buildDir = root_ / "build";
        p.sourceAssets = root_ / "src/assets";
        return p;
    }

    fs::path root_;
};

TEST_F(AssetsTest, FolderFaultsNameWhatIsWrong) {
    const struct {
        const char* dir;
        const char* fault;
    } cases[] = {
        {"mine", ""},
        {"nowhere", "does not exist"},
        {"a-file", "is not a folder"},
        {"no-list", "has no scenes.json"},
        {"list-is-a-folder", "has a scenes.json that is not a file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssetFolderFault(root_ / c.dir), c.fault) << c.dir;
}

TEST_F(AssetsTest, FlagThenEnvironmentThenInstalled) {
    AssetPlaces p = Places("usr/games/sneakhouse");
    EXPECT_EQ(FindAssets(p).found, root_ / "usr/share/sneakhouse/assets");
    p.env = (root_ / "mine").string();
    EXPECT_EQ(FindAssets(p).found, root_ / "mine");
    p.env = (root_ / "no-list").string();
    p.flag = (root_ / "mine").string();
    EXPECT_EQ(FindAssets(p).found, root_ / "mine") << "the flag wins over the environment";
}

// A folder asked for by name is the answer or the error: the installed one never stands in.
TEST_F(AssetsTest, NamedFolderThatFailsIsAnErrorNamingIt) {
    AssetPlaces p = Places("usr/games/sneakhouse");
    p.flag = (root_ / "no-list").string();
    AssetSearch s = FindAssets(p);
    EXPECT_TRUE(s.found.empty());
    EXPECT_NE(s.error.find("--assets \"" + p.flag + "\" has no scenes.json"), std::string::npos)
        << s.error;

    p.flag.clear();
    p.env = (root_ / "nowhere").string();
    s = FindAssets(p);
    EXPECT_TRUE(s.found.empty());
    EXPECT_NE(s.error.find("$SNEAKHOUSE_ASSETS \"" + p.env + "\" does not exist"),
              std::string::npos)
        << s.error;
}

TEST_F(AssetsTest, OnlyABinaryInItsBuildTreeFallsBackToTheSourceTree) {
    EXPECT_EQ(FindAssets(Places("build/sneakhouse")).found, root_ / "src/assets");

    // An installed copy whose assets are gone says so, though the checkout is there.
    fs::remove_all(root_ / "usr/share/sneakhouse/assets");
    const AssetSearch s = FindAssets(Places("usr/games/sneakhouse"));
    EXPECT_TRUE(s.found.empty());
    const std::string installed = (root_ / "usr/share/sneakhouse/assets").string();
    EXPECT_NE(s.error.find("installed \"" + installed + "\" does not exist"), std::string::npos)
        << s.error;
    EXPECT_EQ(s.error.find("src/assets"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find("--assets DIR or $SNEAKHOUSE_ASSETS"), std::string::npos) << s.error;

    // The build tree's binary names both places when neither serves.
    fs::remove_all(root_ / "src/assets");
    const AssetSearch b = FindAssets(Places("build/sneakhouse"));
    EXPECT_TRUE(b.found.empty());
    EXPECT_EQ(b.tried.size(), 2u) << b.error;
    EXPECT_NE(b.error.find("source tree \"" + (root_ / "src/assets").string() + "\""),
              std::string::npos)
        << b.error;
}

} // namespace
