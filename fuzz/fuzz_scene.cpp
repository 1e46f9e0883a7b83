// A scene file's bytes through the path `load-file` takes: read, parse, prefabs, build,
// go live, then a few frames of the components the data made.

#include "FuzzSupport.hpp"

#include <cstdint>

using namespace sneak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = fuzz::SharedEngine();
    const auto file = fuzz::TempDir() / "input.scene.json";
    fuzz::WriteFile(file, reinterpret_cast<const char*>(data), size);
    DataErrors errors;
    if (engine.Scenes().LoadFileNow(file, errors))
        for (int i = 0; i < 3; ++i)
            engine.RunFrame();
    else if (errors.empty())
        std::abort(); // a refused scene always says why
    Log::ClearCaptured();
    return 0;
}
