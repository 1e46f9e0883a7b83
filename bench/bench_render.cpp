// Milliseconds a frame of the scene renderer: a level (level 0 of "GamePlay" by default)
// drawn off screen at 1280 × 720 for 600 frames, each finished before the next starts,
// with the full look and with shadows and ambient occlusion off. Needs a display (Xvfb)
// or SDL's offscreen driver (SDL_VIDEODRIVER=offscreen).
//
//   bench_render [--scene=NAME|FILE] [--level=N] [--frames=N] [--size=WxH]

#include "client/Desktop.hpp"
#include "client/Renderer.hpp"
#include "game/GameTypes.hpp"
#include "game/core/Keys.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/render/Light.hpp"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace sneak;

namespace {

struct Args {
    std::string scene = "GamePlay";
    int level = 0, frames = 600, width = 1280, height = 720;
};

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        auto value = [&](const char* flag, std::string& out) {
            std::string f = std::string(flag) + "=";
            if (s.rfind(f, 0) != 0) return false;
            out = s.substr(f.size());
            return true;
        };
        std::string v;
        if (value("--scene", v)) {
            a.scene = v;
        } else if (value("--level", v)) {
            a.level = std::atoi(v.c_str());
        } else if (value("--frames", v)) {
            a.frames = std::atoi(v.c_str());
            if (a.frames < 1) return false;
        } else if (value("--size", v)) {
            if (std::sscanf(v.c_str(), "%dx%d", &a.width, &a.height) != 2 || a.width < 16 ||
                a.height < 16)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The world steps between frames, as in play, so what moves is drawn anew (the shadow
// map too); only the drawing is timed.
double MsPerFrame(client::Renderer& renderer, Engine& engine, const Args& a, unsigned fbo) {
    for (int i = 0; i < 20; ++i) { // shaders compiled, shapes and textures made
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        renderer.Draw(engine.GetWorld(), a.width, a.height);
    }
    glFinish();
    std::chrono::steady_clock::duration spent{};
    for (int i = 0; i < a.frames; ++i) {
        engine.RunFrame();
        auto start = std::chrono::steady_clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        renderer.Draw(engine.GetWorld(), a.width, a.height);
        glFinish();
        spent += std::chrono::steady_clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(spent).count() / a.frames;
}

} // namespace

int main(int argc, char** argv) {
    Args a;
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr, "usage: bench_render [--scene=NAME|FILE] [--level=N] [--frames=N] "
                             "[--size=WxH]\n");
        return 2;
    }
    Log::SetConsole(false);
    game::RegisterAll();
    DataErrors errors;
    EngineOptions options;
    options.assetDir = SNEAK_SOURCE_ASSETS;
    std::unique_ptr<Engine> engine = Engine::Create(options, errors);
    if (!engine) {
        std::fprintf(stderr, "bench_render: %s\n",
                     errors.empty() ? "no engine" : errors[0].Message().c_str());
        return 1;
    }
    engine->GetStore().SetInt(game::Keys::SelectedLevelNumber, a.level);
    bool loaded = std::filesystem::is_regular_file(a.scene)
                      ? engine->Scenes().LoadFileNow(a.scene, errors)
                      : engine->Scenes().LoadNow(a.scene, errors);
    if (!loaded) {
        std::fprintf(stderr, "bench_render: %s\n",
                     errors.empty() ? "the scene did not load" : errors[0].Message().c_str());
        return 1;
    }
    engine->RunFrame();
    if (game::GameManager* gm = game::GameManager::instance.Get()) gm->ObjectiveOKButton();
    // The full look is measured with a shadowing main light: a scene without one gets a
    // sun under its ceiling for the run.
    bool hasSun = false;
    engine->GetWorld().ForEachRoot([&](SceneObject& root) {
        std::vector<Light*> lights;
        root.GetComponentsInChildren(lights);
        for (Light* l : lights)
            hasSun = hasSun || (l->kind == LightKind::Directional && l->shadows);
    });
    if (!hasSun) {
        SceneObject* o = engine->GetWorld().CreateObject("BenchSun");
        o->SetPosition({0, 2.9f, 0});
        o->SetRotation(Quat::Euler({70, 30, 0}));
        Light* sun = o->AddComponent<Light>();
        sun->kind = LightKind::Directional;
        sun->shadows = true;
        sun->color = {1, 0.95f, 0.85f};
        sun->intensity = 0.8f;
    }
    for (int i = 0; i < 30; ++i)
        engine->RunFrame();

    client::WindowOptions w;
    w.width = a.width;
    w.height = a.height;
    w.hidden = true;
    w.offscreen = true;
    w.vsync = false;
    std::string error;
    auto desktop = client::Desktop::Open(w, error);
    if (!desktop) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    client::OffscreenTarget target(a.width, a.height);
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (!hasSun) std::printf("bench_render: the scene has no shadowing light; one is added\n");
    std::printf("bench_render: %s level %d, %dx%d, %d frames, renderer %s, LP_NUM_THREADS=%s\n",
                a.scene.c_str(), a.level, a.width, a.height, a.frames,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), threads ? threads : "-");
    client::Renderer& r = desktop->Scene();
    double full = MsPerFrame(r, *engine, a, target.fbo);
    std::printf("full look: %.2f ms a frame (%.0f fps), %d meshes drawn\n", full, 1000 / full,
                r.DrawnMeshes());
    r.look.shadows = false;
    r.look.ambientOcclusion = false;
    double plain = MsPerFrame(r, *engine, a, target.fbo);
    std::printf("plain (no shadows, no occlusion): %.2f ms a frame (%.0f fps), %d draw calls\n",
                plain, 1000 / plain, r.DrawCalls());
    r.look.shadows = true;
    double shadows = MsPerFrame(r, *engine, a, target.fbo);
    r.look.shadows = false;
    r.look.ambientOcclusion = true;
    double occlusion = MsPerFrame(r, *engine, a, target.fbo);
    std::printf("shadows only: %.2f ms a frame; ambient occlusion only: %.2f ms a frame\n", shadows,
                occlusion);
    std::printf("full look / plain: %.2f\n", full / plain);
    return 0;
}
