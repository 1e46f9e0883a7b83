/*
 * Feeds broken or oversized data files to the engine and checks that each ends as a data error. A
 * row of kLimits builds a few files, the fixture lays them over a fresh copy of the real assets,
 * and one parameterised test runs the engine on that folder. A fault may already stop the engine
 * from starting; otherwise the check and both ways of loading must report it alike. A last test
 * covers duplicate keys in the JSON parser on its own.
 */
#include "platform/reflect/JsonFile.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

// What a test folder holds besides a copy of the real assets: file name → text. A text
// of kDirectory makes a directory, kFifo a FIFO.
using Files = std::map<std::string, std::string>;
const std::string kDirectory = "<directory>";
const std::string kFifo = "<fifo>";

// Repeats the opening, puts the inner text in the middle and closes as often: Nested("[", "1",
// "]", 2) gives [[1]]. It loops instead of recursing, so 100,000 levels cost the builder no stack.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close,
                   int times) {
    std::string out;
    out.reserve((open.size() + close.size()) * size_t(times) + inner.size());
    for (int i = 0; i < times; ++i)
        out += open;
    out += inner;
    for (int i = 0; i < times; ++i)
        out += close;
    return out;
}

// Children nested `levels` deep below one root object.
std::string DeepChildren(int levels) {
    return R"({ "objects": [ )" +
           Nested(R"({ "name": "N", "children": [ )", R"({ "name": "Leaf" })", " ] }", levels) +
           " ] }";
}

// Eight prefab levels of twelve children each: billions of objects from a few KB.
Files PrefabBomb() {
    // The expanded tree is only nine objects deep, well under the depth limit, so the object count
    // has to stop it. Four levels add 12 + 144 + 1728 + 20736 = 22620 objects; the fifth adds
    // 248832 and passes 100000.
    Files f{{"scenes/A.scene.json", R"({ "objects": [ { "name": "Root", "prefab": "p0" } ] })"}};
    for (int level = 0; level < 8; ++level) {
        std::string children;
        for (int i = 0; i < 12; ++i) {
            if (i) children += ", ";
            // For i = 0 at level 0 this yields { "name": "c0", "prefab": "p1" }. Level 7 names no
            // prefab, which ends the chain.
            children += R"({ "name": "c)" + std::to_string(i) + "\"" +
                        (level < 7 ? R"(, "prefab": "p)" + std::to_string(level + 1) + "\"" : "") +
                        " }";
        }
        f["prefabs/p" + std::to_string(level) + ".json"] =
            R"({ "name": "p", "children": [ )" + children + " ] }";
    }
    return f;
}

// Each prefab nests ten children and ends in the next prefab: 80 levels once expanded.
Files DeepPrefabChain() {
    Files f{{"scenes/A.scene.json", R"({ "objects": [ { "name": "Root", "prefab": "q0" } ] })"}};
    for (int level = 0; level < 8; ++level) {
        // Each file alone is shallow; the depth comes from q0's leaf becoming q1, and so on to q7,
        // whose leaf is plain.
        std::string leaf =
            level < 7 ? R"({ "name": "L", "prefab": "q)" + std::to_string(level + 1) + "\" }"
                      : R"({ "name": "L" })";
        f["prefabs/q" + std::to_string(level) + ".json"] =
            R"({ "name": "q", "children": [ )" +
            Nested(R"({ "name": "N", "children": [ )", leaf, " ] }", 10) + " ] }";
    }
    return f;
}

// files is a function so that the large inputs are built only when their case runs, not while the
// table is set up.
struct LimitCase {
    const char* what;
    std::function<Files()> files;
    const char* file;   // the end of the file name the error must name
    // An empty string is no wildcard: it demands an error with an empty path, as the whole-file
    // faults have.
    const char* path;   // the JSON path it must name; "*" for any
    const char* reason; // a piece of its reason
};

// gtest finds this by argument-dependent lookup, so it has to stay in LimitCase's namespace;
// without it a failing case prints as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.what;
}

class DataLimitsTest : public ::testing::TestWithParam<LimitCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("sneak_limits_" + std::to_string(::getpid()) + "_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        // The real scenes and prefabs are left out, so that errors about them can come only from
        // what a case writes.
        for (const auto& entry : fs::directory_iterator(AssetDir()))
            if (entry.path().filename() != "scenes" && entry.path().filename() != "prefabs")
                fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::recursive);
        std::ofstream(dir / "scenes.json") << R"({ "scenes": ["A"] })";
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const Files& files) {
        for (const auto& [name, text] : files) {
            fs::path p = dir / name;
            // A list such as sounds.json may be here already from the copy, and mkfifo fails on an
            // existing name.
            fs::remove_all(p);
            if (text == kDirectory)
                fs::create_directories(p / "inside");
            else if (text == kFifo)
                ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            else
                std::ofstream(p, std::ios::binary) << text;
        }
    }

    // Static because gtest builds a new fixture object for each case.
    static int counter;
    fs::path dir;
};
int DataLimitsTest::counter = 0;

// One error has to match on all three counts; further errors beside it are allowed.
bool Names(const DataErrors& errors, const LimitCase& c) {
    for (const DataError& e : errors)
        if (e.file.ends_with(c.file) && (std::string(c.path) == "*" || e.path == c.path) &&
            e.reason.find(c.reason) != std::string::npos)
            return true;
    return false;
}

std::string All(const DataErrors& errors) {
    std::string out;
    // Each message is cut to 300 characters to keep the output short, so the comparisons of load
    // and check see only these cut texts.
    for (const DataError& e : errors)
        out += "\n  " + e.Message().substr(0, 300);
    return out.empty() ? " nothing" : out;
}

// Each bad input is a data error naming its file, JSON path and reason; where the
// engine starts at all, `check`, a load by name and a load by file say the same.
TEST_P(DataLimitsTest, IsADataErrorThatCheckAndLoadAgreeOn) {
    const LimitCase& c = GetParam();
    Write(c.files());
    TestEngine registers;
    DataErrors errors;
    EngineOptions options;
    options.assetDir = dir;
    auto engine = Engine::Create(options, errors);
    // A null engine means the fault already stopped the start; its error list is then the only one
    // to test.
    if (!engine) {
        EXPECT_TRUE(Names(errors, c)) << c.what << ": the engine said" << All(errors);
        return;
    }
    DataErrors checked = engine->Scenes().Check(0);
    EXPECT_TRUE(Names(checked, c)) << c.what << ": check said" << All(checked);

    DataErrors loaded;
    EXPECT_FALSE(engine->Scenes().LoadNow("A", loaded)) << c.what;
    DataErrors loadedFile;
    EXPECT_FALSE(engine->Scenes().LoadFileNow(dir / "scenes" / "A.scene.json", loadedFile));
    EXPECT_EQ(All(loaded), All(checked)) << c.what << ": a load and check disagree";
    EXPECT_EQ(All(loadedFile), All(checked)) << c.what;
    // A failed load must leave no half-built objects in the active scene.
    EXPECT_TRUE(engine->GetWorld().ActiveScene().roots.empty()) << c.what;
}

// Kept as text because no double holds it: the largest is about 1.8e308.
const std::string kHuge = "1e400";

const LimitCase kLimits[] = {
    {"a number beyond double range in a scene",
     [] {
         return Files{{"scenes/A.scene.json",
                       R"({ "objects": [ { "name": "A", "transform": { "position": [1, )" + kHuge +
                           ", 0] } } ] }"}};
     },
     "A.scene.json", "/objects/0/transform/position/1", "number 1e400 is out of range"},
    {"a number beyond double range in the scene list",
     [] {
         return Files{{"scenes.json", R"({ "scenes": ["A"], "x": -)" + kHuge + " }"}};
     },
     "scenes.json", "/x", "out of range"},
    {"a number beyond double range in the sound list",
     [] {
         return Files{{"sounds.json", R"({ "sampleRate": )" + kHuge + " }"}};
     },
     "sounds.json", "/sampleRate", "out of range"},
    {"a number beyond double range in the texture list",
     [] {
         return Files{
             {"textures.json", R"({ "textures": { "w": { "color": [)" + kHuge + "] } } }"}};
     },
     "textures.json", "/textures/w/color/0", "out of range"},
    {"a number beyond double range in a prefab",
     [] {
         return Files{
             {"scenes/A.scene.json", R"({ "objects": [ { "name": "A", "prefab": "p" } ] })"},
             {"prefabs/p.json", R"({ "name": "p", "layer": )" + kHuge + " }"}};
     },
     "p.json", "/layer", "out of range"},
    {"a number past float range in a float field",
     [] {
         // 1e39 fits a double but not a float, whose limit is about 3.4e38, so parsing passes and
         // the field's own check must refuse it.
         return Files{
             {"scenes/A.scene.json",
              R"({ "objects": [ { "name": "A", "collider": { "size": [1e39, 1, 1] } } ] })"}};
     },
     "A.scene.json", "/objects/0/collider/size/0", "number 1e+39 is out of range for a float"},
    {"a number past float range in a component field",
     [] {
         return Files{{"scenes/A.scene.json", R"({ "objects": [ { "name": "A", "components": [
                            { "type": "Collider", "shape": "sphere", "radius": -1e39 } ] } ] })"}};
     },
     "A.scene.json", "/objects/0/components/0/radius", "number -1e+39 is out of range for a float"},
    {"an int field given the largest unsigned 64-bit number",
     [] {
         // This is 2^64 - 1, which turns into -1 when cast to a signed type, so a range check made
         // after the cast could let it through.
         return Files{{"scenes/A.scene.json",
                       R"({ "objects": [ { "name": "A", "layer": 18446744073709551615 } ] })"}};
     },
     "A.scene.json", "/objects/0/layer", "int 18446744073709551615 out of range"},
    {"an int field given a number below int range",
     [] {
         return Files{{"scenes/A.scene.json",
                       R"({ "objects": [ { "name": "A", "layer": -2147483649 } ] })"}};
     },
     "A.scene.json", "/objects/0/layer", "int -2147483649 out of range"},
    {"an int field given a fraction",
     [] {
         // A fraction is refused, not cut to 1.
         return Files{
             {"scenes/A.scene.json", R"({ "objects": [ { "name": "A", "layer": 1.5 } ] })"}};
     },
     "A.scene.json", "/objects/0/layer", "expected an int, got the number 1.5"},
    {"children nested 20,000 deep",
     [] {
         // Each child adds two JSON levels, an object and an array, so the nesting limit of 256 is
         // passed after fewer than 130 children.
         return Files{{"scenes/A.scene.json", DeepChildren(20000)}};
     },
     "A.scene.json", "*", "nested deeper than 256 levels"},
    {"children nested just past the object limit",
     [] {
         // 65 objects in a chain, one over the limit, yet only 2 + 64 * 2 + 1 = 131 JSON levels,
         // so the object limit answers and not the one on JSON nesting.
         return Files{{"scenes/A.scene.json", DeepChildren(SceneBuild::kMaxObjectDepth)}};
     },
     "A.scene.json", "*", "objects nest deeper than 64 levels"},
    {"prefabs that nest objects too deep once expanded", DeepPrefabChain, "A.scene.json", "*",
     "objects nest deeper than 64 levels"},
    {"a prefab value nested 100,000 deep",
     [] {
         return Files{
             {"scenes/A.scene.json", R"({ "objects": [ { "name": "A", "prefab": "p" } ] })"},
             {"prefabs/p.json",
              R"({ "name": "p", "tag": )" + Nested("[", "1", "]", 100000) + " }"}};
     },
     "p.json", "*", "nested deeper than 256 levels"},
    {"a prefab expansion bomb", PrefabBomb, "A.scene.json", "*",
     "the scene expands to more than 100000 objects"},
    {"a scene file that is a directory",
     [] {
         return Files{{"scenes/A.scene.json", kDirectory}};
     },
     "A.scene.json", "", "the scene file is a directory, not a file"},
    {"a scene file that is a FIFO",
     [] {
         // Opening a FIFO for reading normally waits for a writer, and none comes here, so a
         // loader that opened it before looking at its type would hang.
         return Files{{"scenes/A.scene.json", kFifo}};
     },
     "A.scene.json", "", "the scene file is not a regular file"},
    {"a prefab that is a directory",
     [] {
         return Files{
             {"scenes/A.scene.json", R"({ "objects": [ { "name": "A", "prefab": "p" } ] })"},
             {"prefabs/p.json", kDirectory}};
     },
     "p.json", "", "the prefab is a directory"},
    {"a sound list that is a FIFO",
     [] {
         return Files{{"sounds.json", kFifo}};
     },
     "sounds.json", "", "the sound list is not a regular file"},
    {"a texture list that is a directory",
     [] {
         return Files{{"textures.json", kDirectory}};
     },
     "textures.json", "", "the texture list is a directory"},
    {"a scene file past the size limit",
     [] {
         std::string text = R"({ "objects": [] })";
         // Padding with blanks keeps the JSON valid, so one byte too many is the only fault.
         text.resize(size_t(kMaxDataFileBytes) + 1, ' ');
         return Files{{"scenes/A.scene.json", text}};
     },
     "A.scene.json", "", "more than the limit of 16777216 bytes"},
    {"a second objects list",
     [] {
         // A parser that keeps the last of two equal keys would load the empty list and never see
         // the zero-size collider in the first.
         return Files{
             {"scenes/A.scene.json",
              R"({ "objects": [ { "name": "A", "collider": { "size": [0, 0, 0] } } ], "objects": [] })"}};
     },
     "A.scene.json", "/objects", "duplicate key \"objects\""},
    {"a duplicate key inside an object",
     [] {
         return Files{
             {"scenes/A.scene.json", R"({ "objects": [ { "name": "A", "name": "B" } ] })"}};
     },
     "A.scene.json", "/objects/0/name", "duplicate key \"name\""},
    {"an empty scene list",
     [] {
         return Files{{"scenes.json", R"({ "scenes": [] })"}};
     },
     "scenes.json", "/scenes", "the scene list is empty"},
    {"a zero-size collider",
     [] {
         return Files{{"scenes/A.scene.json",
                       R"({ "objects": [ { "name": "A", "collider": { "size": [0, 0, 0] } } ] })"}};
     },
     "A.scene.json", "/objects/0", "Collider: a box needs a size above 0"},
    {"a navigation mesh too large for the grid",
     [] {
         // 100000 m / 0.1 m gives 1e6 cells a side and 1e12 in all, against a limit of 1.6e7.
         return Files{
             {"scenes/A.scene.json",
              R"({ "objects": [ { "name": "Floor", "mesh": { "size": [100000, 0.2, 100000] },
                            "navmesh": { "area": "walkable" } } ] })"}};
     },
     "A.scene.json", "/objects",
     "the marked objects span 100000 x 100000 m, 1e+06 x 1e+06 cells at cellSize 0.1, more than "
     "the limit of 16000000 cells"},
    {"a navigation mesh whose cell count overflows an int",
     [] {
         // 1e31 cells a side is far past an int's 2147483647, so the comparison with the limit has
         // to come before any conversion to int.
         return Files{{"scenes/A.scene.json",
                       R"({ "objects": [ { "name": "Floor", "mesh": { "size": [1e30, 0.2, 1e30] },
                            "navmesh": { "area": "walkable" } } ] })"}};
     },
     "A.scene.json", "/objects", "span 1e+30 x 1e+30 m, 1e+31 x 1e+31 cells"},
    {"2,000 floors stacked over a small plan",
     [] {
         // Floor f lies at height 2 * f. At 0.1 m cells the plan is 200 x 200 = 40000 cells, well
         // under the grid limit, but 2000 floors cover it, 80 million cells in all, so the
         // stacking itself has to be limited.
         std::string objects;
         for (int f = 0; f < 2000; ++f)
             objects +=
                 std::string(f ? "," : "") + R"({ "name": "F)" + std::to_string(f) +
                 R"(", "transform": { "position": [0, )" + std::to_string(2 * f) +
                 R"(, 0] }, "mesh": { "size": [20, 0.2, 20] }, "navmesh": { "area": "walkable" } })";
         return Files{{"scenes/A.scene.json", R"({ "objects": [)" + objects + "] }"}};
     },
     "A.scene.json", "/objects", "floors stacked or overlapping too often"},
};

INSTANTIATE_TEST_SUITE_P(Limits, DataLimitsTest, ::testing::ValuesIn(kLimits));

TEST(JsonFileTest, DuplicateKeysInAnArrayOfObjectsAreTheirOwn) {
    nlohmann::json j;
    DataErrors errors;
    // The key k occurs four times, but once in each object, so keys have to be tracked per object:
    // one set for the whole document would refuse this text.
    EXPECT_TRUE(ParseJson(R"({ "a": [ { "k": 1 }, { "k": 2 } ], "b": { "k": { "k": 3 } } })", "f",
                          j, errors))
        << All(errors);
    EXPECT_EQ(j["b"]["k"]["k"], 3);
}

} // namespace
} // namespace sneak::test
