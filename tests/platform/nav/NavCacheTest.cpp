/*
 * Checks that a navigation mesh saved beside its scene file is used in place of a bake only when
 * it is intact and was made from the same scene data, and that otherwise the scene bakes as if
 * there were no cache. Each fixture test works on a private copy of a scene: it writes the cache
 * through the scene manager's hook that runs before a scene goes live, alters the scene or the
 * cache file, then reloads and asks the mesh where it came from. Bakes are also remembered within
 * the process, so they must be forgotten before a load can show what the file does. The last test
 * applies the same check to every listed scene of the assets.
 */
#include "platform/nav/NavCache.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison. A file that can't be opened reads as an empty
// string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the whole content is on disk
    // before the next load reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool LoggedWarning(std::string_view a, std::string_view b) {
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Warning && e.text.find(a) != std::string::npos &&
            e.text.find(b) != std::string::npos)
            return true;
    return false;
}

// The nav_house fixture as a scene file of its own folder, its cache beside it.
class NavCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("sneak_navcache_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        scene = dir / "House.scene.json";
        fs::copy_file(FixtureDir() / "nav_house.scene.json", scene,
                      fs::copy_options::overwrite_existing);
        cache = navcache::FileFor(scene.string());
    }
    void TearDown() override {
        // Remembered bakes outlive the engine of one test, so they are dropped here to keep the
        // next test independent.
        NavMesh::ForgetBakes();
        fs::remove_all(dir);
    }
    // Loads the scene afresh (nothing kept from an earlier bake); its mesh.
    const NavMesh& Load() {
        NavMesh::ForgetBakes();
        DataErrors errors;
        EXPECT_TRUE(engine->Scenes().LoadFileNow(scene, errors))
            << (errors.empty() ? "" : errors[0].Message());
        // The returned reference belongs to the scene now live, so callers copy out counts and
        // paths before they load again.
        const NavMesh* mesh = engine->Navigation().Mesh();
        EXPECT_NE(mesh, nullptr);
        return *mesh;
    }
    // Loads the scene, writing its cache from the scene as it goes live.
    NavMesh::CacheWrite Write() {
        auto goLive = engine->Scenes().beforeGoLive;
        // Stays Failed if the hook never runs, so a load that stops early can't pass for a write.
        NavMesh::CacheWrite outcome = NavMesh::CacheWrite::Failed;
        engine->Scenes().beforeGoLive = [&](const Scene& next) {
            DataErrors errors;
            outcome = NavMesh::WriteCache(next, errors);
            EXPECT_TRUE(errors.empty()) << errors[0].Message();
            // The saved hook still has to run, since this one stands in its place and the engine's
            // own work before going live would otherwise be skipped.
            goLive(next);
        };
        Load();
        // The hook refers to locals of this function, so it must be taken out before returning.
        engine->Scenes().beforeGoLive = goLive;
        return outcome;
    }
    std::vector<Vec3> Path() {
        NavPath path;
        EXPECT_EQ(engine->Navigation().CalculatePath({-5, 0, -5}, {5, 0, -5}, path),
                  NavPathStatus::Complete);
        // The corners are copied because the path they lie in ends with this call.
        return {path.corners.begin(), path.corners.end()};
    }

    TestEngine engine;
    fs::path dir, scene, cache;
};

TEST_F(NavCacheTest, AWrittenCacheGivesTheBakedMeshWithoutABake) {
    // The name swaps .scene.json for .navmesh in the same folder. A scene without such a file name
    // has nowhere to keep a cache and gets an empty path.
    EXPECT_EQ(navcache::FileFor("a/B.scene.json"), fs::path("a/B.navmesh"));
    EXPECT_TRUE(navcache::FileFor("inline scene").empty());

    EXPECT_FALSE(Load().FromCache()); // no file yet
    const int polygons = engine->Navigation().Mesh()->PolygonCount();
    const std::vector<Vec3> baked = Path();

    EXPECT_EQ(Write(), NavMesh::CacheWrite::Written);
    const std::string bytes = ReadAll(cache);
    EXPECT_EQ(Write(), NavMesh::CacheWrite::UpToDate);
    // Equal bytes show that a second bake of the same data gives the same file, which the check of
    // the shipped caches relies on.
    EXPECT_EQ(ReadAll(cache), bytes);

    const NavMesh& cached = Load();
    EXPECT_TRUE(cached.FromCache());
    EXPECT_EQ(cached.PolygonCount(), polygons);
    const std::vector<Vec3> path = Path();
    // The corners are compared exactly, with no tolerance, because the cache holds the baked tile
    // itself. The sizes must match first or the loop could read past the end of the shorter list.
    ASSERT_EQ(path.size(), baked.size());
    for (size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ(path[i], baked[i]) << "corner " << i;
}

TEST_F(NavCacheTest, ACacheOfOtherSceneDataIsBakedPast) {
    ASSERT_EQ(Write(), NavMesh::CacheWrite::Written);
    const std::string text = ReadAll(scene);
    std::string moved = text;
    // Any change of a marked object's data changes the bake input.
    const std::string table = "\"position\": [6, 0.4, 6]";
    const size_t at = moved.find(table);
    // The replacement works on the literal text, so a fixture written differently must fail here
    // and not pass with an unchanged scene.
    ASSERT_NE(at, std::string::npos);
    moved.replace(at, table.size(), "\"position\": [6, 0.4, 7]");
    WriteAll(scene, moved);
    Log::ClearCaptured();
    EXPECT_FALSE(Load().FromCache());
    EXPECT_FALSE(LoggedWarning("navigation mesh cache", "")); // stale is no fault

    WriteAll(scene, text);
    // The cache fits again although the scene file was rewritten after it: the match goes by
    // content, not by file time. It also shows that the load above left the old cache alone.
    EXPECT_TRUE(Load().FromCache());
}

TEST_F(NavCacheTest, ADamagedCacheIsSaidAndBakedPast) {
    ASSERT_EQ(Write(), NavMesh::CacheWrite::Written);
    const std::string good = ReadAll(cache);
    const int polygons = Load().PolygonCount();
    // The tile with a bit of its header changed (its version at 4, its vertex count at 28),
    // under a checksum that matches it.
    const auto retiled = [&](size_t offset) {
        navcache::Tile tile;
        // The tile follows a header of 32 bytes, and the hash of the bake input sits at byte 8 of
        // that header.
        tile.data.assign(good.begin() + 32, good.end());
        tile.polyCount = polygons;
        // Flips the lowest bit of one byte. Encoding afterwards computes a new checksum over the
        // change, so the load gets past that check and must reject the tile by its contents.
        tile.data[offset] ^= 1;
        std::uint64_t inputHash = 0;
        // The original hash is kept, as another one would make the cache merely stale, which is
        // baked past without a warning.
        std::memcpy(&inputHash, good.data() + 8, sizeof inputHash);
        WriteAll(cache, navcache::Encode(inputHash, tile));
    };
    // Each damage is shaped to reach one particular check. The 20 bytes of the first are fewer
    // than the 32 of the header, while the text of another file is padded to 57 so that it is long
    // enough and fails on what it contains.
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* said;
    } cases[] = {
        {"cut short", [&] { WriteAll(cache, good.substr(0, 20)); }, "shorter than its header"},
        {"cut in its tile", [&] { WriteAll(cache, good.substr(0, good.size() - 8)); },
         "where its header says"},
        {"one byte more", [&] { WriteAll(cache, good + "x"); }, "where its header says"},
        {"another file", [&] { WriteAll(cache, "{ \"objects\": [] }" + std::string(40, ' ')); },
         "not a navigation mesh cache"},
        {"a flipped bit",
         [&] {
             std::string b = good;
             b[b.size() / 2] ^= 0x10;
             WriteAll(cache, b);
         },
         "does not match its checksum"},
        {"a tile of another format", [&] { retiled(4); }, "not of this build's"},
        {"a tile whose counts do not add up", [&] { retiled(28); }, "where its header needs"},
        {"a folder",
         [&] {
             fs::remove(cache);
             fs::create_directory(cache);
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        // The last case leaves a folder in place of the file, and a plain file write could not
        // replace one, so the path is cleared whatever stands there.
        fs::remove_all(cache);
        c.damage();
        // Cleared after the damage and just before the load, so a warning found below can't come
        // from an earlier case.
        Log::ClearCaptured();
        const NavMesh& mesh = Load();
        EXPECT_FALSE(mesh.FromCache()) << c.what;
        EXPECT_EQ(mesh.PolygonCount(), polygons) << c.what;
        EXPECT_TRUE(LoggedWarning(cache.string(), c.said)) << c.what;
    }
}

// The caches the build put beside the real scenes are those a bake of today's data and
// today's bake code gives, byte for byte; a load of each reads its own.
TEST(NavCacheShipped, EveryCacheMatchesAFreshBake) {
    // Works on a copy because writing a cache could otherwise replace a shipped file and hide the
    // very difference being looked for.
    const fs::path dir =
        fs::temp_directory_path() / ("sneak_navcache_assets_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(AssetDir(), dir, fs::copy_options::recursive);
    {
        // Not used by name: it only has to exist while the second engine below loads scenes.
        TestEngine registers; // the types and the checks
        DataErrors errors;
        EngineOptions options;
        options.assetDir = dir;
        auto engine = Engine::Create(options, errors);
        ASSERT_NE(engine, nullptr) << (errors.empty() ? "" : errors[0].Message());
        SceneManager& scenes = engine->Scenes();
        auto goLive = scenes.beforeGoLive;
        int meshes = 0;
        for (const std::string& name : scenes.List().Names()) {
            // Without this a scene could be answered from a bake made earlier in the process.
            NavMesh::ForgetBakes();
            NavMesh::CacheWrite outcome = NavMesh::CacheWrite::Failed;
            // Set again for each scene before its load, since it writes to the outcome of this
            // pass.
            scenes.beforeGoLive = [&](const Scene& next) {
                DataErrors writeErrors;
                outcome = NavMesh::WriteCache(next, writeErrors);
                goLive(next);
            };
            DataErrors loadErrors;
            ASSERT_TRUE(scenes.LoadNow(name, loadErrors)) << name;
            // Written would mean the shipped file was absent or differed from the fresh bake.
            // NoMesh covers scenes that have no navigation.
            EXPECT_TRUE(outcome == NavMesh::CacheWrite::UpToDate ||
                        outcome == NavMesh::CacheWrite::NoMesh)
                << name << ": its cache is missing or out of date (build sneak_navcaches)";
            if (const NavMesh* mesh = engine->Navigation().Mesh()) {
                ++meshes;
                EXPECT_TRUE(mesh->FromCache()) << name;
            }
        }
        // Guards against passing with nothing checked, for example when no listed scene has a
        // mesh.
        EXPECT_GT(meshes, 0);
    }
    // The block above has ended, so the engine that used the folder is gone before the folder is
    // removed.
    NavMesh::ForgetBakes();
    fs::remove_all(dir);
}

} // namespace
} // namespace sneak::test
