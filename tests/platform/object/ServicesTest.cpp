/*
 * Checks how components reach the systems they depend on, and what happens when one is absent.
 * Worlds built by hand from a clock and a scheduler show the error path and a service supplied by
 * the test, while a full engine shows each listed service pointing at the engine's own system. The
 * captured log is shared state, so it is cleared before the tests that read it.
 */
#include "platform/PlatformTypes.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Scheduler.hpp"
#include "platform/time/Time.hpp"
#include "platform/widgets/FirstRunDefaults.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// A world made by hand, with no engine around it.
class BareWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        Log::SetConsole(false);
        // Messages left by earlier tests would break the check below that nothing at all was
        // logged.
        Log::ClearCaptured();
    }
    // Declaration order matters: the scheduler is built on the clock and the world on both, and
    // they are destroyed in reverse.
    Clock clock;
    Scheduler scheduler{clock};
    World world{scheduler, clock};
};

TEST_F(BareWorld, AComponentAskingForAMissingServiceGetsAnErrorNamingIt) {
    SceneObject* o = world.CreateObject("Crate");
    o->AddComponent<Collider>();
    auto* body = o->AddComponent<RigidBody>();
    auto* agent = o->AddComponent<NavAgent>();
    EXPECT_TRUE(Log::Contains(
        LogLevel::Error,
        "Collider on \"Crate\" needs the physics service, which this world runs without"));
    EXPECT_TRUE(Log::Contains(
        LogLevel::Error,
        "RigidBody on \"Crate\" needs the physics service, which this world runs without"));
    EXPECT_TRUE(Log::Contains(
        LogLevel::Error,
        "NavAgent on \"Crate\" needs the navigation service, which this world runs without"));
    // What needed the service was abandoned; the component still works as data.
    EXPECT_EQ(body->Velocity(), Vec3{});
    EXPECT_FALSE(agent->IsOnNavMesh());
    o->SetActive(false); // and leaving it asks nothing of the missing systems
}

TEST_F(BareWorld, ServicesSetByHandAreWhatComponentsReach) {
    Store store(std::string(Store::kMemory));
    Services services;
    services.store = &store;
    world.SetServices(services);
    // Adding the component is enough for the defaults to be written; no frame is run before they
    // are read.
    world.CreateObject("Boot")->AddComponent<FirstRunDefaults>();
    EXPECT_EQ(store.GetInt(FirstRunDefaults::kSoundKey), 1);
    EXPECT_EQ(store.GetInt(FirstRunDefaults::kMusicKey), 1);
    // The other services are still unset, so an empty log shows that this component asked for none
    // of them.
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(BareWorld, NamedValuesNeedTheirBankInTheLoadContext) {
    DataErrors errors;
    // The context is given no sound list, so the name cannot be resolved: the load returns false
    // and adds one error with the reason.
    LoadContext ctx("f", errors);
    const AudioClip* clip = nullptr;
    EXPECT_FALSE(FieldTraits<const AudioClip*>::Load(clip, "clip:door", ctx));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].reason, "no sound list is loaded to find clips in");
}

TEST(EngineServices, TheEngineFillsEveryServiceWithItsOwnSystems) {
    TestEngine engine;
    const Services& s = engine->GetWorld().GetServices();
    EXPECT_EQ(s.physics, &engine->Physics());
    EXPECT_EQ(s.navigation, &engine->Navigation());
    EXPECT_EQ(s.audio, &engine->Audio());
    EXPECT_EQ(s.animators, &engine->Animators());
    EXPECT_EQ(s.cameras, &engine->Cameras());
    EXPECT_EQ(s.textures, &engine->Textures());
    EXPECT_EQ(s.input, &engine->GetInput());
    EXPECT_EQ(s.application, &engine->GetApplication());
    EXPECT_EQ(s.store, &engine->GetStore());
    EXPECT_EQ(s.scenes, &engine->Scenes());
    EXPECT_EQ(s.clock, &engine->GetClock());
    EXPECT_EQ(s.ads, &engine->Ads());
    // These names are the ones that appear in the "needs the ... service" errors.
    EXPECT_EQ(Services::NameOf<ads::AdsSystem>(), "ads");
    EXPECT_EQ(s.Get<PhysicsWorld>(), s.physics);
    EXPECT_EQ(Services::NameOf<NavigationSystem>(), "navigation");
}

TEST(TimeWithoutClock, ACallLogsAnErrorNamingItAndReadsAStoppedClock) {
    Log::SetConsole(false);
    Log::ClearCaptured();
    // Has no clock to act on, so the scale read below is the stopped clock's 1, not 3.
    Time::SetTimeScale(3);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::TimeScale(), 1.0f) << "the scale set with no clock went nowhere";
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Time::DeltaTime: no clock is bound (no engine runs)"));
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Time::SetTimeScale: no clock is bound (no engine runs)"));
    Clock clock;
    clock.SetTimeScale(0.5f);
    Time::Bind(&clock);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
    // Must come before the local clock goes out of scope, or Time would be left bound to a dead
    // object.
    Time::Unbind(&clock);
}

} // namespace
} // namespace sneak::test
