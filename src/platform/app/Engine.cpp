#include "platform/app/Engine.hpp"

#include "platform/anim/AnimatorSystem.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/camera/CameraSystem.hpp"
#include "platform/render/Model.hpp"
#include "platform/render/Texture.hpp"
#include "platform/time/Time.hpp"

#include <cassert>
#include <chrono>

namespace sneak {

namespace {
Engine* g_current = nullptr;

// Times the phases of a frame when someone reads them: one clock read per phase
// boundary while on, none while off.
class PhaseClock {
public:
    explicit PhaseClock(FrameProfile* profile) : profile_(profile) {
        if (profile_) start_ = last_ = std::chrono::steady_clock::now();
    }
    // Ends the phase that ran since the previous boundary.
    void Lap(double FrameProfile::*slot) {
        if (!profile_) return;
        auto now = std::chrono::steady_clock::now();
        profile_->*slot = Micros(now - last_);
        last_ = now;
    }
    void Finish() {
        if (profile_) profile_->total = Micros(last_ - start_);
    }

private:
    static double Micros(std::chrono::steady_clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    }
    FrameProfile* profile_;
    std::chrono::steady_clock::time_point start_, last_;
};
} // namespace

void ProfileSum::Add(const FrameProfile& f) {
    sum.input += f.input;
    sum.clock += f.clock;
    sum.physics += f.physics;
    sum.update += f.update;
    sum.routines += f.routines;
    sum.late += f.late;
    sum.scenes += f.scenes;
    sum.render += f.render;
    sum.total += f.total;
    sum.physicsSteps += f.physicsSteps;
    ++frames;
}

FrameProfile ProfileSum::Mean() const {
    if (frames == 0) return {};
    const double n = double(frames);
    FrameProfile m;
    m.input = sum.input / n;
    m.clock = sum.clock / n;
    m.physics = sum.physics / n;
    m.update = sum.update / n;
    m.routines = sum.routines / n;
    m.late = sum.late / n;
    m.scenes = sum.scenes / n;
    m.render = sum.render / n;
    m.total = sum.total / n;
    m.physicsSteps = int(uint64_t(sum.physicsSteps) / frames);
    return m;
}

std::unique_ptr<Engine> Engine::Create(const EngineOptions& options, DataErrors& errors) {
    std::optional<SceneList> list = SceneList::Load(options.assetDir, errors);
    if (!list) return nullptr;
    std::string storeError;
    std::unique_ptr<Store> store = Store::Open(options.storePath, storeError);
    if (!store) {
        errors.push_back({"", "", storeError}); // the reason names the store
        return nullptr;
    }
    auto engine = std::unique_ptr<Engine>(new Engine(options, std::move(*list), std::move(store)));
    // Scene data names clips and textures, so both lists are read before any scene.
    if (!engine->audio_->LoadClips(options.assetDir, errors) ||
        !engine->textures_->Load(options.assetDir, errors) ||
        !engine->models_->Load(options.assetDir, errors) ||
        !engine->ads_->LoadDeployment(options.assetDir, errors))
        return nullptr;
    return engine;
}

Engine::Engine(const EngineOptions& options, SceneList list, std::unique_ptr<Store> store)
    : assetDir_(options.assetDir), store_(std::move(store)) {
    g_current = this;
    audio_ = std::make_unique<AudioSystem>(clock_);
    animators_ = std::make_unique<AnimatorSystem>();
    cameras_ = std::make_unique<CameraSystem>();
    textures_ = std::make_unique<TextureBank>();
    models_ = std::make_unique<ModelBank>();
    ads_ = std::make_unique<ads::AdsSystem>();
    physics_ = std::make_unique<PhysicsWorld>(clock_);
    navigation_ = std::make_unique<NavigationSystem>();
    scenes_ = std::make_unique<SceneManager>(world_, std::move(list));
    // The navigation mesh is ready before the new scene's agents wake up.
    scenes_->beforeGoLive = [this](const Scene& next) { navigation_->Bake(next); };
    Time::Bind(&clock_);
    Services services;
    services.physics = physics_.get();
    services.navigation = navigation_.get();
    services.audio = audio_.get();
    services.animators = animators_.get();
    services.cameras = cameras_.get();
    services.textures = textures_.get();
    services.models = models_.get();
    services.input = &input_;
    services.application = &application_;
    services.store = store_.get();
    services.scenes = scenes_.get();
    services.clock = &clock_;
    services.ads = ads_.get();
    world_.SetServices(services);
}

Engine::~Engine() {
    if (g_current == this) g_current = nullptr;
    Time::Unbind(&clock_);
}

Engine& Engine::Get() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::Exists() {
    return g_current != nullptr;
}

void Engine::RunFrame(double unscaledDt) {
    PhaseClock phases(profiling_ ? &profile_ : nullptr);

    // 1. Input: desktop devices or a script's injected input.
    input_.Latch();
    if (controlsOn_) controls_.Apply(world_, input_, float(unscaledDt));
    phases.Lap(&FrameProfile::input);

    // 2. Clock: unscaled and scaled delta of this frame.
    clock_.BeginFrame(unscaledDt);
    phases.Lap(&FrameProfile::clock);

    // 3. Physics at a fixed step of scaled time.
    physicsAccumulator_ += clock_.ScaledDelta();
    int steps = 0;
    // At most what the largest time scale needs in the longest frame; the rest is dropped,
    // never carried, so every frame ends.
    constexpr int kMaxSteps = int(Clock::kMaxTimeScale * 0.1 / Clock::kPhysicsStep);
    if (physicsAccumulator_ > kMaxSteps * Clock::kPhysicsStep)
        physicsAccumulator_ = kMaxSteps * Clock::kPhysicsStep;
    while (physicsAccumulator_ + 1e-9 >= Clock::kPhysicsStep) {
        physicsAccumulator_ -= Clock::kPhysicsStep;
        world_.CallPhysicsSteps();
        physics_->Step(float(Clock::kPhysicsStep)); // with its trigger/collision reports
        ++steps;
    }
    profile_.physicsSteps = steps;
    phases.Lap(&FrameProfile::physics);

    // 4. Components: first frames, then per-frame callbacks, in creation order.
    world_.CallFirstFrames();
    world_.CallFrames();
    phases.Lap(&FrameProfile::update);

    // 5. Ads events raised on the networks' thread, then routines and delayed calls
    //    whose waits are over.
    ads_->Pump(clock_.RealTime());
    scheduler_.Tick();
    phases.Lap(&FrameProfile::routines);

    // 6. Late callbacks; then animators, navigation agents and the camera brain.
    world_.CallLateFrames();
    animators_->Advance(clock_);
    navigation_->MoveAgents(clock_.DeltaTime());
    cameras_->Advance(clock_);
    phases.Lap(&FrameProfile::late);

    // 7. Scene loads, then destruction asked for during the frame.
    scenes_->Update();
    world_.FlushDestroyed();
    phases.Lap(&FrameProfile::scenes);

    // 8. Render (desktop only).
    if (renderHook) renderHook();
    phases.Lap(&FrameProfile::render);
    phases.Finish();
    if (profiling_) profileSum_.Add(profile_);
}

} // namespace sneak
