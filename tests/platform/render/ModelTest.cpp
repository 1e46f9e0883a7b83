/*
 * Checks model lookup from both ends. One test takes the engine's own model bank, finds each named
 * model and follows a name in scene text to the Mesh that points at it; a name with no model is a
 * load error. The other fills a temporary folder with faulty model files and reads the errors a
 * bare ModelBank gives for it.
 */
#include "platform/render/Model.hpp"
#include "platform/app/Engine.hpp"
#include "platform/render/Mesh.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

TEST(Model, EveryNamedModelOfTheKitLoadsAndAMeshFindsItByName) {
    TestEngine engine;
    for (const char* name :
         {"sofa",     "bed",     "tv",     "table",  "wardrobe", "counter", "sink",
          "bath",     "desk",    "laptop", "window", "door",     "key",     "spikes",
          "scissors", "lighter", "cake",   "oilcan", "hammer",   "bag",     "mannequin"}) {
        const Model* m = engine->Models().Find(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_GE(m->parts.size(), 2u) << name << " is more than one piece";
    }
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Sofa", "mesh": { "model": "sofa", "size": [2, 0.9, 0.9] } } ] })")
                    .empty());
    const Mesh* mesh = engine.Find("Sofa")->GetComponent<Mesh>();
    ASSERT_NE(mesh->model, nullptr);
    EXPECT_EQ(mesh->model->name, "sofa");

    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "X", "mesh": { "model": "throne" } } ] })");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/objects/0/mesh/model");
    EXPECT_EQ(errors[0].reason, "unknown model \"throne\" (no models/throne.json)");
}

TEST(Model, BadPartsAreErrorsWithTheFileAndPath) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/sneak-models-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    fs::create_directories(dir / "models");
    // Part 0 is valid; parts 1 to 3 carry one fault each, so every error can be told by the index
    // in its path.
    std::ofstream(dir / "models" / "chair.json") << R"({ "size": [1, 1, 1], "parts": [
        { "kind": "box" },
        { "kind": "pyramid" },
        { "kind": "lathe", "points": [[0.1, 0]] },
        { "kind": "box", "colour": [1, 0, 0] } ] })";
    // Two faults in one file, a height of 0 and no parts. Both must be reported, so loading can't
    // stop at the first.
    std::ofstream(dir / "models" / "stool.json") << R"({ "size": [1, 0, 1], "parts": [] })";
    ModelBank bank;
    DataErrors errors;
    EXPECT_FALSE(bank.Load(dir, errors));
    EXPECT_EQ(bank.Size(), 0u) << "nothing of a faulty folder is kept";
    // Matches the end of the file name, the exact path and a piece of the reason, so the wording
    // around that piece may change.
    auto has = [&](const std::string& file, const std::string& path, const std::string& words) {
        for (const DataError& e : errors)
            if (e.file.ends_with(file) && e.path == path &&
                e.reason.find(words) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("chair.json", "/parts/1/kind", "pyramid"));
    EXPECT_TRUE(has("chair.json", "/parts/2/points", "two points"));
    EXPECT_TRUE(has("chair.json", "/parts/3/colour", "unknown key"));
    EXPECT_TRUE(has("stool.json", "/size", "positive"));
    EXPECT_TRUE(has("stool.json", "/parts", "one part or more"));
    // The valid box must draw no error, neither for itself nor for a key inside it.
    for (const DataError& e : errors)
        EXPECT_FALSE(e.path == "/parts/0" || e.path.starts_with("/parts/0/")) << e.Message();
    fs::remove_all(dir);
}

} // namespace
} // namespace sneak::test
