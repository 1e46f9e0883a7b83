// Milliseconds a frame of the scene renderer: a level (level 0 of "GamePlay" by default)
// drawn off screen at 1280 x 720 for 600 frames while it is played (the owner on his
// patrol, the player walking and turning), each frame drawn with the full look and with
// shadows and ambient occlusion off, side by side, so both see the same scene and the
// same machine load. Every draw is finished before the next starts. Uses the display
// when there is one and SDL's offscreen driver when not; llvmpipe gets four threads
// unless LP_NUM_THREADS says otherwise.
//
//   bench_render [--scene=NAME|FILE] [--level=N] [--frames=N] [--size=WxH]
//                [--no-occlusion-culling] [--benchmark_out=FILE.json] (other --benchmark_* flags
//                are ignored)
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

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sneak;

namespace {

struct Args {
    std::string scene = "GamePlay";
    int level = 0, frames = 600, width = 1280, height = 720;
    std::string out; // Google Benchmark's JSON shape, for scripts/bench
    bool cullHidden = true;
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
        } else if (s == "--no-occlusion-culling") {
            a.cullHidden = false;
        } else if (value("--benchmark_out", v)) {
            a.out = v;
        } else if (s.rfind("--benchmark_", 0) == 0) {
            // scripts/bench passes its flags to every program
        } else {
            return false;
        }
    }
    return true;
}

struct Look {
    const char* name;
    bool shadows, occlusion;
};
constexpr std::array<Look, 4> kLooks{{{"full", true, true},
                                      {"plain", false, false},
                                      {"shadows", true, false},
                                      {"occlusion", false, true}}};

struct Times {
    std::vector<double> ms;
    double cpuMs = 0; // of every thread, the rasteriser's too: steadier than the wall under load
    double Mean() const {
        double sum = 0;
        for (double m : ms)
            sum += m;
        return ms.empty() ? 0 : sum / double(ms.size());
    }
    double Median() {
        if (ms.empty()) return 0;
        std::vector<double> sorted = ms;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void DrawOnce(client::Renderer& renderer, World& world, const Args& a, unsigned fbo, Times* times) {
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuMs();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    renderer.Draw(world, a.width, a.height);
    glFinish();
    if (!times) return;
    times->cpuMs += CpuMs() - cpu;
    times->ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
}

void Use(client::Renderer& renderer, const Look& look) {
    renderer.look.shadows = look.shadows;
    renderer.look.ambientOcclusion = look.occlusion;
}

std::vector<unsigned char> Pixels(client::Renderer& renderer, World& world, const Args& a,
                                  unsigned fbo) {
    DrawOnce(renderer, world, a, fbo, nullptr);
    std::vector<unsigned char> px(size_t(a.width) * size_t(a.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, a.width, a.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// The world steps between frames as in play, with the player walking to and fro and
// turning, so what moves is drawn anew (the shadow map too); only the drawing is timed.
// Each frame is drawn in every look, in an order that turns each frame.
// Returns how far the camera travelled, so a run that moved nothing shows.
float Run(client::Renderer& renderer, Engine& engine, const Args& a, unsigned fbo,
          std::array<Times, kLooks.size()>& times, const std::function<void()>& check) {
    for (const Look& look : kLooks) { // shaders compiled, shapes and textures made
        Use(renderer, look);
        for (int i = 0; i < 5; ++i)
            DrawOnce(renderer, engine.GetWorld(), a, fbo, nullptr);
    }
    engine.EnableControls(true);
    Input& input = engine.GetInput();
    const int step = std::max(a.frames / 10, 1);
    float travelled = 0;
    Vec3 last = client::FindView(engine.GetWorld()).position;
    for (int f = 0; f < a.frames; ++f) {
        const float t = float(f) / 60;
        input.SetAxis(StickAxis::LookX, 0.5f * std::sin(t * 0.9f));
        input.SetAxis(StickAxis::LookY, 0.15f * std::sin(t * 1.7f));
        input.SetAxis(StickAxis::MoveY, (f / 90) % 2 ? -0.7f : 0.7f);
        engine.RunFrame();
        Vec3 now = client::FindView(engine.GetWorld()).position;
        travelled += (now - last).Length();
        last = now;
        for (size_t k = 0; k < kLooks.size(); ++k) {
            size_t i = (k + size_t(f)) % kLooks.size();
            Use(renderer, kLooks[i]);
            DrawOnce(renderer, engine.GetWorld(), a, fbo, &times[i]);
        }
        if ((f + 1) % step == 0) {
            Use(renderer, kLooks[0]);
            check();
        }
        if ((f + 1) % step == 0 && f + 1 < a.frames)
            std::fprintf(stderr, "bench_render: %d of %d frames\n", f + 1, a.frames);
    }
    Use(renderer, kLooks[0]);
    return travelled;
}

bool WriteJson(const std::string& path, const Args& a, std::array<Times, kLooks.size()>& times,
               const char* renderer) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "{\n \"context\": {\"renderer\": \"%s\", \"width\": %d, \"height\": %d},\n",
                 renderer, a.width, a.height);
    std::fprintf(f, " \"benchmarks\": [\n");
    for (size_t i = 0; i < kLooks.size(); ++i)
        std::fprintf(f,
                     "  {\"name\": \"Render/%s\", \"run_name\": \"Render/%s\", "
                     "\"run_type\": \"iteration\", \"iterations\": %zu, \"real_time\": %.4f, "
                     "\"cpu_time\": %.4f, \"time_unit\": \"ms\", \"median_ms\": %.4f}%s\n",
                     kLooks[i].name, kLooks[i].name, times[i].ms.size(), times[i].Mean(),
                     times[i].cpuMs / double(std::max<size_t>(times[i].ms.size(), 1)),
                     times[i].Median(), i + 1 < kLooks.size() ? "," : "");
    std::fprintf(f, " ]\n}\n");
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    Args a;
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr, "usage: bench_render [--scene=NAME|FILE] [--level=N] [--frames=N] "
                             "[--size=WxH] [--no-occlusion-culling]\n");
        return 2;
    }
    // Four rasteriser threads, the case the frame budget is set for.
    setenv("LP_NUM_THREADS", "4", 0);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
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
    r.look.cullHidden = a.cullHidden;
    std::array<Times, kLooks.size()> times;
    // What the run's renderer keeps between frames (the still casters' shadow map) and
    // what it skips as hidden must not show: every tenth of the run, untimed, a new
    // renderer that culls nothing draws the same frame.
    size_t differ = 0;
    int checks = 0;
    auto check = [&] {
        std::vector<unsigned char> kept = Pixels(r, engine->GetWorld(), a, target.fbo);
        client::Renderer fresh;
        fresh.look.cullHidden = false;
        std::vector<unsigned char> whole = Pixels(fresh, engine->GetWorld(), a, target.fbo);
        for (size_t i = 0; i < kept.size(); i += 4)
            differ += !std::equal(&kept[i], &kept[i] + 3, &whole[i]);
        ++checks;
    };
    float travelled = Run(r, *engine, a, target.fbo, times, check);
    double full = times[0].Mean(), plain = times[1].Mean();
    std::printf("full look: %.2f ms a frame (%.0f fps, median %.2f ms), %d meshes drawn\n", full,
                1000 / full, times[0].Median(), r.DrawnMeshes());
    std::printf("plain (no shadows, no occlusion): %.2f ms a frame (%.0f fps, median %.2f ms)\n",
                plain, 1000 / plain, times[1].Median());
    std::printf("shadows only: %.2f ms a frame; ambient occlusion only: %.2f ms a frame\n",
                times[2].Mean(), times[3].Mean());
    auto cpu = [&](size_t i) { return times[i].cpuMs / double(times[i].ms.size()); };
    std::printf("cpu time of all threads, ms a frame: full %.2f, plain %.2f, shadows %.2f, "
                "occlusion %.2f\n",
                cpu(0), cpu(1), cpu(2), cpu(3));
    std::printf("full look / plain: %.2f (the camera travelled %.1f m)\n", full / plain, travelled);
    std::printf("%d frames beside a new renderer that culls nothing: %zu pixels differ\n", checks,
                differ);
    if (differ) {
        std::fprintf(stderr, "bench_render: the kept shadow map or the culling changed the "
                             "picture\n");
        return 1;
    }
    if (!a.out.empty() &&
        !WriteJson(a.out, a, times, reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
        std::fprintf(stderr, "bench_render: cannot write %s\n", a.out.c_str());
        return 1;
    }
    return 0;
}
