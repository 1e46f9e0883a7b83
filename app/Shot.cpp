#include "Desktop.hpp"

#include "client/Desktop.hpp"
#include "platform/app/FrontEnd.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/ui/CanvasGroup.hpp"

#include <algorithm>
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

// Frames to wait at most for fades to end before the picture is taken anyway.
constexpr int kMaxSettleFrames = 900;

// Sum of the opacities of every active canvas group: it stands still once no fade runs.
float GroupOpacity(const World& world) {
    float sum = 0;
    world.ForEachRoot([&](SceneObject& root) {
        std::vector<CanvasGroup*> groups;
        root.GetComponentsInChildren(groups);
        for (const CanvasGroup* g : groups)
            if (g->IsActiveAndEnabled()) sum += g->alpha;
    });
    return sum;
}

// Steps until the screen stops fading (no group's opacity moved for a quarter second),
// within a bound, so a scene that fades in shows itself at the default frames.
int SettleFades(Engine& engine) {
    constexpr int kStill = 15;
    float last = GroupOpacity(engine.GetWorld());
    int still = 0, f = 0;
    for (; f < kMaxSettleFrames && still < kStill; ++f) {
        engine.RunFrame();
        float now = GroupOpacity(engine.GetWorld());
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return f;
}

// The camera the picture is drawn from: the first active one in the scene's order.
Camera* DrawingCamera(const SceneObject& o) {
    if (!o.ActiveSelf()) return nullptr;
    if (Camera* c = o.GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
    for (const auto& child : o.Children())
        if (Camera* c = DrawingCamera(*child)) return c;
    return nullptr;
}

// Turns the named objects off and puts the camera where asked; false with the reason
// when a path names nothing or the scene has no camera.
bool Stage(World& world, const ShotRequest& r, std::string& error) {
    for (const std::string& path : r.hide) {
        SceneObject* o = world.Find(path);
        if (!o) {
            error = "shot: --hide " + path + ": no such object in " + r.scene;
            return false;
        }
        o->SetActive(false);
    }
    if (r.camera.empty()) return true;
    Camera* cam = nullptr;
    world.ForEachRoot([&](SceneObject& root) {
        if (!cam) cam = DrawingCamera(root);
    });
    if (!cam) {
        error = "shot: --camera: " + r.scene + " has no active camera";
        return false;
    }
    cam->Object().SetPosition({r.camera[0], r.camera[1], r.camera[2]});
    cam->Object().SetEulerAngles({r.camera[3], r.camera[4], 0});
    cam->farClipPlane = std::max(cam->farClipPlane, 2 * r.camera[1]);
    return true;
}

int RunShot(const EngineFactory& make, const ShotRequest& r) {
    auto engine = make(std::string(Store::kMemory));
    if (!engine) return 1;
    std::string error;
    client::WidgetStyle layout;
    layout.screen = {float(r.width), float(r.height)};
    engine->GetApplication().SetScreenSize(layout.Layout());
    namespace fs = std::filesystem;
    bool file = r.scene.ends_with(".json") || fs::is_regular_file(r.scene);
    if (!LoadUntilLive(*engine, r.scene, file, error)) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return 1;
    }
    int settled = SettleFades(*engine);
    // A script stages the picture: a level, a held item, a prank done, the camera aimed.
    if (!r.script.empty()) {
        ScenarioRunner runner(*engine);
        if (!runner.RunFile(r.script)) return 1;
    }
    for (int i = 0; i < r.frames; ++i)
        engine->RunFrame();
    if (!Stage(engine->GetWorld(), r, error)) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return 1;
    }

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
    // What the desktop draws before any touch: no touch controls, the others at touch size.
    FrontEnd front(*engine);
    front.DrawnControls(layout.controls, layout.hidden);
    client::Picture picture = desktop->Capture(engine->GetWorld(), layout);
    if (!client::WritePng(r.out, picture, error)) {
        std::fprintf(stderr, "sneakhouse: shot: %s\n", error.c_str());
        return 1;
    }
    std::printf("shot: %s after %d frames -> %s (%dx%d)\n", r.scene.c_str(), settled + r.frames,
                r.out.c_str(), r.width, r.height);
    return 0;
}

} // namespace sneak
