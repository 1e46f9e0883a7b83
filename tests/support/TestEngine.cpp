/*
 * Builds a headless engine for a test, loads scenes into it synchronously from fixtures or inline
 * text, and steps it frame by frame on request.
 */
#include "support/TestEngine.hpp"

#include "game/GameTypes.hpp"

#include <fstream>

namespace sneak::test {

TestEngine::TestEngine(std::string storePath) {
    game::RegisterAll();
    Log::SetConsole(false);
    Log::ClearCaptured();
    DataErrors errors;
    EngineOptions options;
    options.assetDir = AssetDir();
    options.storePath = std::move(storePath);
    engine_ = Engine::Create(options, errors);
    // ASSERT macros return from the function, which a constructor does not allow, so this records
    // the failure instead.
    if (!engine_) ADD_FAILURE() << (errors.empty() ? "engine failed" : errors[0].Message());
}

void TestEngine::LoadFixture(const std::string& name) {
    DataErrors errors;
    bool ok = engine_->Scenes().LoadFileNow(FixtureDir() / (name + ".scene.json"), errors);
    ASSERT_TRUE(ok) << (errors.empty() ? "load failed" : errors[0].Message());
}

DataErrors TestEngine::LoadText(const std::string& json) {
    static int counter = 0;
    // The process id and counter keep names distinct across parallel test processes and repeated
    // calls.
    auto file =
        std::filesystem::temp_directory_path() / ("sneak_inline_" + std::to_string(::getpid()) +
                                                  "_" + std::to_string(counter++) + ".scene.json");
    {
        // The inner scope closes the stream, flushing the text before the load reads it.
        std::ofstream out(file);
        out << json;
    }
    DataErrors errors;
    engine_->Scenes().LoadFileNow(file, errors);
    std::filesystem::remove(file);
    return errors;
}

void TestEngine::Frames(int n) {
    for (int i = 0; i < n; ++i)
        engine_->RunFrame();
}

void TestEngine::Advance(double seconds) {
    // Rounds to the nearest frame: a quotient of 2.9999 runs 3 frames, 0.4 runs none.
    int frames = int(seconds / Clock::kHeadlessDt + 0.5);
    Frames(frames);
}

} // namespace sneak::test
