// The prefab resolver: a scene and up to four prefab files (p0..p3), split at lines
// reading "--prefab--", expanded and built into a staged scene that never goes live.

#include "FuzzSupport.hpp"

#include "platform/scene/SceneBuild.hpp"

#include <cstdint>
#include <string_view>

using namespace sneak;

namespace {
constexpr std::string_view kSeparator = "\n--prefab--\n";
constexpr int kMaxPrefabs = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = fuzz::SharedEngine();
    const auto dir = fuzz::TempDir() / "prefabs";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        size_t next = input.find(kSeparator, at);
        parts.push_back(input.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos || parts.size() > kMaxPrefabs) break;
        at = next + kSeparator.size();
    }
    const auto scene = fuzz::TempDir() / "prefabbed.scene.json";
    fuzz::WriteFile(scene, parts[0].data(), parts[0].size());
    for (size_t i = 1; i < parts.size(); ++i)
        fuzz::WriteFile(dir / ("p" + std::to_string(i - 1) + ".json"), parts[i].data(),
                        parts[i].size());

    SceneBuild build(engine.GetWorld(), "Prefabbed", -1, scene, dir);
    build.Finish();
    if (!build.Ok() && build.Errors().empty()) std::abort();
    if (build.Ok()) Scene staged = build.TakeScene(); // dropped without going live
    Log::ClearCaptured();
    return 0;
}
