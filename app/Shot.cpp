#include "Desktop.hpp"

#include "client/Desktop.hpp"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace sneak {

bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](std::string_view s, int& out) {
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 16 && out <= 8192;
    };
    return whole(std::string_view(text).substr(0, x), width) &&
           whole(std::string_view(text).substr(x + 1), height);
}

// Loads a scene by name, or from a file when the word names one.
bool LoadForDesktop(Engine& engine, const std::string& scene) {
    DataErrors errors;
    namespace fs = std::filesystem;
    bool file = scene.ends_with(".json") || fs::is_regular_file(scene);
    bool ok =
        file ? engine.Scenes().LoadFileNow(scene, errors) : engine.Scenes().LoadNow(scene, errors);
    if (!ok) {
        if (errors.empty()) std::fprintf(stderr, "sneakhouse: no scene \"%s\"\n", scene.c_str());
        for (const DataError& e : errors)
            std::fprintf(stderr, "sneakhouse: %s\n", e.Message().c_str());
    }
    return ok;
}

int RunShot(const EngineFactory& make, const ShotRequest& r) {
    auto engine = make(std::string(Store::kMemory));
    if (!engine) return 1;
    client::WidgetStyle layout;
    layout.screen = {float(r.width), float(r.height)};
    engine->GetApplication().SetScreenSize(layout.Layout());
    if (!LoadForDesktop(*engine, r.scene)) return 1;
    for (int i = 0; i < r.frames; ++i)
        engine->RunFrame();

    std::string error;
    client::WindowOptions options;
    options.width = r.width;
    options.height = r.height;
    options.hidden = true;
    options.offscreen = true;
    options.vsync = false;
    auto desktop = client::Desktop::Open(options, error);
    if (!desktop) {
        std::fprintf(stderr, "sneakhouse: shot: %s\n", error.c_str());
        return 1;
    }
    client::Picture picture = desktop->Capture(engine->GetWorld(), r.width, r.height, 1);
    if (!client::WritePng(r.out, picture, error)) {
        std::fprintf(stderr, "sneakhouse: shot: %s\n", error.c_str());
        return 1;
    }
    std::printf("shot: %s after %d frames -> %s (%dx%d)\n", r.scene.c_str(), r.frames,
                r.out.c_str(), r.width, r.height);
    return 0;
}

} // namespace sneak
