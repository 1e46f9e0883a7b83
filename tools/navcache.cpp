// Bakes the navigation mesh of every scene in an asset folder's scene list into the cache
// file beside the scene, so a load reads it instead of baking. The build runs it whenever
// scene data changes; a file already up to date is left untouched.
//   sneak_navcache ASSET_FOLDER [STAMP_FILE]

#include "game/GameTypes.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMesh.hpp"

#include <cstdio>
#include <fstream>
#include <string>

using namespace sneak;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sneak_navcache ASSET_FOLDER [STAMP_FILE]\n");
        return 2;
    }
    game::RegisterAll();
    Log::SetConsole(false);
    DataErrors errors;
    EngineOptions options;
    options.assetDir = argv[1];
    auto engine = Engine::Create(options, errors);
    if (!engine) {
        for (const DataError& e : errors)
            std::fprintf(stderr, "sneak_navcache: %s\n", e.Message().c_str());
        return 1;
    }
    SceneManager& scenes = engine->Scenes();
    // The scene as it goes live is the one every load bakes; it need not bake here.
    NavMesh::CacheWrite outcome = NavMesh::CacheWrite::Failed;
    DataErrors writeErrors;
    scenes.beforeGoLive = [&](const Scene& next) {
        outcome = NavMesh::WriteCache(next, writeErrors);
    };
    // A scene that does not load gets no cache (its loads bake, and `check` names its
    // faults); only a file that cannot be written fails the build.
    int unwritten = 0;
    for (const std::string& name : scenes.List().Names()) {
        DataErrors loadErrors;
        outcome = NavMesh::CacheWrite::Failed;
        writeErrors.clear();
        const bool loaded = scenes.LoadNow(name, loadErrors);
        for (const DataError& e : loaded ? writeErrors : loadErrors)
            std::fprintf(stderr, "sneak_navcache: %s\n", e.Message().c_str());
        static const char* const kSaid[] = {"written", "up to date", "no navigation mesh",
                                            "no navigation mesh; old cache removed", "failed"};
        std::printf("navigation cache of %s: %s\n", name.c_str(),
                    loaded ? kSaid[int(outcome)] : "none, the scene does not load");
        unwritten += loaded && outcome == NavMesh::CacheWrite::Failed;
    }
    if (unwritten) return 1;
    if (argc == 3) std::ofstream(argv[2]) << "navigation caches made\n";
    return 0;
}
