#pragma once

#include "platform/ads/AdsNetworks.hpp"
#include "platform/app/PlayerControls.hpp"
#include "platform/application/Application.hpp"
#include "platform/input/Input.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Scheduler.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace sneak {

class AnimatorSystem;
class AudioSystem;
class CameraSystem;
class TextureBank;
class ModelBank;

struct EngineOptions {
    std::filesystem::path assetDir;
    std::string storePath = std::string(Store::kMemory);
};

// Microseconds spent in each phase of the last frame, measured while profiling is on
// (benchmarks, the frame-time overlay, `run --profile`); the steps are always counted.
struct FrameProfile {
    double input = 0, clock = 0, physics = 0, update = 0, routines = 0, late = 0, scenes = 0,
           render = 0, total = 0;
    int physicsSteps = 0;
};

// Phase times summed over the frames profiled so far.
struct ProfileSum {
    FrameProfile sum;
    uint64_t frames = 0;
    void Add(const FrameProfile& f);
    // The mean of each phase (physicsSteps: steps over all frames, rounded down).
    FrameProfile Mean() const;
};

// The runtime: clock, scheduler, world, scenes and store, stepped one frame at a time.
// It fills the world's services, which is how components, platform and game alike,
// reach its systems (Component::Service<T>()). One engine is current at a time;
// Engine::Get() is for app/ and the desktop client, which own it.
class Engine {
public:
    // Null, with the faults in `errors`, when the scene list, the sound or texture list
    // cannot be read or the store cannot be opened.
    static std::unique_ptr<Engine> Create(const EngineOptions& options, DataErrors& errors);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    Clock& GetClock() { return clock_; }
    Scheduler& GetScheduler() { return scheduler_; }
    World& GetWorld() { return world_; }
    SceneManager& Scenes() { return *scenes_; }
    Store& GetStore() { return *store_; }
    PhysicsWorld& Physics() { return *physics_; }
    NavigationSystem& Navigation() { return *navigation_; }
    Input& GetInput() { return input_; }
    Application& GetApplication() { return application_; }
    AudioSystem& Audio() { return *audio_; }
    AnimatorSystem& Animators() { return *animators_; }
    CameraSystem& Cameras() { return *cameras_; }
    TextureBank& Textures() { return *textures_; }
    ModelBank& Models() { return *models_; }
    ads::AdsSystem& Ads() { return *ads_; }
    const std::filesystem::path& AssetDir() const { return assetDir_; }

    // Steps one frame of `unscaledDt` seconds (headless: the fixed 1/60 s).
    void RunFrame(double unscaledDt = Clock::kHeadlessDt);
    const FrameProfile& Profile() const { return profile_; }
    // Off by default: a frame nobody times reads no clock.
    void SetProfiling(bool on) { profiling_ = on; }
    bool Profiling() const { return profiling_; }
    const ProfileSum& ProfileTotals() const { return profileSum_; }

    // Keys, mouse and sticks drive the player and the on-screen buttons in the input
    // phase: on for the desktop window and for scripts that replay a session.
    void EnableControls(bool on) { controlsOn_ = on; }
    bool ControlsEnabled() const { return controlsOn_; }
    PlayerControls& Controls() { return controls_; }

    // The desktop draws after each frame (its devices come in as the input's source).
    std::function<void()> renderHook;

private:
    Engine(const EngineOptions& options, SceneList list, std::unique_ptr<Store> store);

    std::filesystem::path assetDir_;
    // The store outlives the world: a component may still write it while going away.
    std::unique_ptr<Store> store_;
    // Before the world, so components still reach them while the world shuts down.
    Input input_;
    Application application_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<AnimatorSystem> animators_;
    std::unique_ptr<CameraSystem> cameras_;
    std::unique_ptr<TextureBank> textures_;
    std::unique_ptr<ModelBank> models_;
    // Outlives the world: ads held by components go before the networks behind them.
    std::unique_ptr<ads::AdsSystem> ads_;
    Clock clock_;
    Scheduler scheduler_{clock_};
    World world_{scheduler_, clock_};
    // After the world: they go first and cut their components loose.
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<NavigationSystem> navigation_;
    std::unique_ptr<SceneManager> scenes_;
    PlayerControls controls_;
    bool controlsOn_ = false;
    double physicsAccumulator_ = 0;
    FrameProfile profile_;
    bool profiling_ = false;
    ProfileSum profileSum_;
};

} // namespace sneak
