/*
 * Tests a ParticleEffect in two ways: its playing state, by stepping engine time through Play,
 * pause, deactivation, looping and Stop, and its motion, by asking Sample where a particle is at a
 * given time without playing anything. Sample must give the same offset for the same index and
 * time, which lets the tests compare two moments directly. The last test is about meshes: changing
 * one renderer's material must leave another's alone.
 */
#include "platform/render/ParticleEffect.hpp"
#include "platform/object/World.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace sneak::test {
namespace {

class ParticleEffectTest : public ::testing::Test {
protected:
    TestEngine engine;
};

TEST_F(ParticleEffectTest, PlaysForItsDurationOfGameTimeWhileItsObjectIsActive) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Slap", "active": false,
          "components": [ { "type": "ParticleEffect", "duration": 0.5 } ] } ] })")
                    .empty());
    SceneObject* slap = engine.Find("Slap");
    auto* fx = slap->GetComponent<ParticleEffect>();
    fx->Play();
    EXPECT_FALSE(fx->IsPlaying()) << "an effect on an inactive object does not play";
    EXPECT_TRUE(
        Log::Contains(LogLevel::Warning, "particle effect \"Slap\" is inactive; not played"));

    slap->SetActive(true);
    fx->Play();
    // Only unpaused time counts: 0.4 s here and 0.15 s below make 0.55 s, past the 0.5 s duration,
    // while the 1 s at scale 0 adds nothing.
    engine.Advance(0.4);
    EXPECT_TRUE(fx->IsPlaying());
    Time::SetTimeScale(0);
    engine.Advance(1.0);
    EXPECT_TRUE(fx->IsPlaying()) << "game time holds the effect";
    Time::SetTimeScale(1);
    engine.Advance(0.15);
    EXPECT_FALSE(fx->IsPlaying());

    fx->Play();
    slap->SetActive(false);
    // Switched on again before the check, because an effect that merely paused while its object
    // was off would show as playing again here.
    slap->SetActive(true);
    EXPECT_FALSE(fx->IsPlaying()) << "deactivating the object ends the effect";
    fx->loop = true;
    fx->Play();
    // Six times the 0.5 s duration, so only a looping effect is still playing.
    engine.Advance(3);
    EXPECT_TRUE(fx->IsPlaying());
    fx->Stop();
    EXPECT_FALSE(fx->IsPlaying());
}

// Flames climb and narrow, shards fly out and fall, a burst flies out; all fade.
TEST_F(ParticleEffectTest, EachKindMovesItsParticlesItsOwnWay) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Fire", "components": [ { "type": "ParticleEffect", "kind": "flame",
            "duration": 2, "spread": 2, "color": [0.9, 0.2, 0.05], "count": 40 } ] },
        { "name": "Glass", "components": [ { "type": "ParticleEffect", "kind": "shards",
            "duration": 1, "spread": 1 } ] },
        { "name": "Puff", "components": [ { "type": "ParticleEffect", "duration": 1 } ] } ] })")
                    .empty());
    const auto& fire = *engine.Find("Fire")->GetComponent<ParticleEffect>();
    const auto& glass = *engine.Find("Glass")->GetComponent<ParticleEffect>();
    // Puff names no kind, so it covers the default one.
    const auto& puff = *engine.Find("Puff")->GetComponent<ParticleEffect>();
    EXPECT_EQ(fire.count, 40);

    // Averages a measure over particles 0 to 23 at time t, since single particles may scatter and
    // one of them could break a trend the rest follow.
    auto mean = [](const ParticleEffect& fx, float t, auto value) {
        float sum = 0;
        for (int i = 0; i < 24; ++i)
            sum += value(fx.Sample(i, t));
        return sum / 24;
    };
    auto height = [](const Particle& p) { return p.offset.y; };
    // Absolute, or particles to the left and right would cancel out in the mean.
    auto side = [](const Particle& p) { return std::abs(p.offset.x); };
    auto reach = [](const Particle& p) { return std::hypot(p.offset.x, p.offset.z); };
    auto alpha = [](const Particle& p) { return p.alpha; };

    EXPECT_GT(mean(fire, 1.6f, height), mean(fire, 0.2f, height) + 0.8f) << "flames rise";
    EXPECT_LT(mean(fire, 1.6f, side), mean(fire, 0.2f, side)) << "and narrow as they climb";
    // The same particle early and late in the 2 s effect. Green falls toward the configured 0.2,
    // and red ends within 0.05 of 0.9.
    Particle young = fire.Sample(3, 0.4f), old = fire.Sample(3, 1.9f);
    EXPECT_GT(young.color.y, old.color.y) << "a flame cools from yellow toward its colour";
    EXPECT_NEAR(old.color.x, 0.9f, 0.05f);

    EXPECT_LT(mean(glass, 0.9f, height), -0.5f) << "shards fall";
    EXPECT_GT(mean(glass, 0.9f, reach), mean(glass, 0.2f, reach)) << "and fly apart";
    EXPECT_NE(glass.Sample(2, 0.3f).spin, glass.Sample(2, 0.6f).spin) << "turning as they go";

    EXPECT_GT(mean(puff, 0.8f, reach), mean(puff, 0.1f, reach));
    for (const ParticleEffect* fx : {&glass, &puff}) {
        EXPECT_GT(mean(*fx, 0.1f, alpha), 0.5f);
        // The duration is 1 s, so time 1.0 is the very end.
        EXPECT_LT(mean(*fx, 1.0f, alpha), 0.05f) << "gone by the end of the effect";
    }
    EXPECT_EQ(glass.Sample(5, 0.5f).offset, glass.Sample(5, 0.5f).offset)
        << "a particle keeps its path";

    // An unknown kind fails the load and is pinned to its key, instead of falling back to the
    // default.
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "F", "components": [ { "type": "ParticleEffect", "kind": "smoke" } ] } ] })");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/objects/0/components/0/kind");
}

TEST_F(ParticleEffectTest, EachRendererOwnsItsMaterial) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Water", "mesh": { "shape": "box", "material": { "mainTexture": "texture:water" } } },
        { "name": "Pool", "mesh": { "shape": "box", "material": { "mainTexture": "texture:water" } } } ] })")
                    .empty());
    Mesh* water = engine.Find("Water")->GetComponent<Mesh>();
    Mesh* pool = engine.Find("Pool")->GetComponent<Mesh>();
    ASSERT_NE(water->material.mainTexture, nullptr);
    EXPECT_EQ(water->material.mainTexture->name, "water");
    // Both objects were given the same texture by name; a material shared between them would
    // change Pool's as well.
    water->material.mainTexture = engine->Textures().Find("water_spoiled");
    EXPECT_EQ(pool->material.mainTexture->name, "water");

    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "W", "mesh": { "material": { "mainTexture": "texture:lava" } } } ] })");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/objects/0/mesh/material/mainTexture");
    EXPECT_EQ(errors[0].reason, "unknown texture \"lava\" (not in textures.json)");
}

} // namespace
} // namespace sneak::test
