#include "platform/app/Engine.hpp"

#include "platform/anim/AnimatorSystem.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/camera/CameraSystem.hpp"
#include "platform/render/Texture.hpp"
#include "platform/time/Time.hpp"

#include <cassert>
#include <chrono>

namespace sneak {

namespace {
Engine* g_current = nullptr;

class PhaseTimer {
public:
    explicit PhaseTimer(double& slot) : slot_(slot), start_(std::chrono::steady_clock::now()) {}
    ~PhaseTimer() {
        slot_ = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_)
                    .count();
    }

private:
    double& slot_;
    std::chrono::steady_clock::time_point start_;
};
} // namespace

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
    PhaseTimer total(profile_.total);

    // 1. Input: desktop devices or a script's injected input.
    {
        PhaseTimer t(profile_.input);
        if (inputHook) inputHook();
        input_.Latch();
        if (controlsOn_) controls_.Apply(world_, input_, float(unscaledDt));
    }

    // 2. Clock: unscaled and scaled delta of this frame.
    {
        PhaseTimer t(profile_.clock);
        clock_.BeginFrame(unscaledDt);
    }

    // 3. Physics at a fixed step of scaled time.
    {
        PhaseTimer t(profile_.physics);
        physicsAccumulator_ += clock_.ScaledDelta();
        profile_.physicsSteps = 0;
        while (physicsAccumulator_ + 1e-9 >= Clock::kPhysicsStep) {
            physicsAccumulator_ -= Clock::kPhysicsStep;
            world_.RunPhysicsStep();
            physics_->Step(float(Clock::kPhysicsStep)); // with its trigger/collision reports
            ++profile_.physicsSteps;
        }
    }

    // 4. Components: first frames, then per-frame callbacks, in creation order.
    {
        PhaseTimer t(profile_.update);
        world_.RunFirstFrames();
        world_.RunFrame();
    }

    // 5. Ads events raised on the networks' thread, then routines and delayed calls
    //    whose waits are over.
    {
        PhaseTimer t(profile_.routines);
        ads_->Pump(clock_.RealTime());
        scheduler_.Tick();
    }

    // 6. Late callbacks.
    {
        PhaseTimer t(profile_.late);
        world_.RunLateFrame();
        // Animators, then navigation agents, then the camera brain.
        animators_->Advance(clock_);
        navigation_->MoveAgents(clock_.DeltaTime());
        cameras_->Advance(clock_);
    }

    // 7. Scene loads, then destruction asked for during the frame.
    {
        PhaseTimer t(profile_.scenes);
        scenes_->Update();
        world_.FlushDestroyed();
    }

    // 8. Render (desktop only).
    {
        PhaseTimer t(profile_.render);
        if (renderHook) renderHook();
    }
}

} // namespace sneak
