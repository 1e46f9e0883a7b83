#include "platform/render/ParticleEffect.hpp"
#include "platform/object/World.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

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
    slap->SetActive(true);
    EXPECT_FALSE(fx->IsPlaying()) << "deactivating the object ends the effect";
    fx->loop = true;
    fx->Play();
    engine.Advance(3);
    EXPECT_TRUE(fx->IsPlaying());
    fx->Stop();
    EXPECT_FALSE(fx->IsPlaying());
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
