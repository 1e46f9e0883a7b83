/*
 * Steps a flickering light through off, lit, paused, off again and lit again in a test engine.
 * After each step the tests read the Light's intensity, the value the flicker writes, and hold it
 * between the scene's figure and that figure less its amount. A flicker with no light beside it
 * must only log a warning.
 */
#include "platform/render/LightFlicker.hpp"
#include "platform/object/World.hpp"
#include "platform/render/Light.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace sneak::test {
namespace {

TEST(LightFlicker, WandersBelowTheSceneIntensityAndRestoresItWhenOff) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Fire", "active": false, "light": { "intensity": 2, "range": 5 },
          "components": [ { "type": "LightFlicker", "amount": 0.5, "rate": 8 } ] } ] })")
                    .empty());
    SceneObject* fire = engine.Find("Fire");
    Light* light = fire->GetComponent<Light>();
    EXPECT_FLOAT_EQ(light->intensity, 2) << "an unlit fire leaves the light alone";

    fire->SetActive(true);
    // Seeded at opposite ends, so that the first lit sample replaces hi and a dip lowers lo.
    float lo = 2, hi = 0;
    for (int i = 0; i < 120; ++i) {
        engine.Advance(1.0 / 60);
        lo = std::min(lo, light->intensity);
        hi = std::max(hi, light->intensity);
    }
    // Intensity 2 with amount 0.5 can dip to 2 * (1 - 0.5) = 1; the 1e-4 is room for float
    // rounding.
    EXPECT_GE(lo, 1.0f - 1e-4f);
    EXPECT_LE(hi, 2.0f + 1e-4f);
    EXPECT_GT(hi - lo, 0.3f) << "two seconds of flame visibly flicker";

    Time::SetTimeScale(0);
    float held = light->intensity;
    engine.Advance(0.5);
    EXPECT_FLOAT_EQ(light->intensity, held) << "a paused game holds the flame";
    Time::SetTimeScale(1);

    fire->SetActive(false);
    EXPECT_FLOAT_EQ(light->intensity, 2) << "the scene's intensity comes back, not a dip";
    // A base read from a dimmed light, say 1.2, would let this second lighting sink to 0.6 and
    // fail the lower bound.
    fire->SetActive(true);
    engine.Advance(1.0);
    EXPECT_LE(light->intensity, 2.0f + 1e-4f) << "a second lighting does not compound";
    EXPECT_GE(light->intensity, 1.0f - 1e-4f);
}

TEST(LightFlicker, WithoutALightItWarnsAndDoesNothing) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Candle", "components": [ { "type": "LightFlicker" } ] } ] })")
                    .empty());
    engine.Advance(0.1);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Warning, "light flicker \"Candle\" has no light to flicker"));
}

} // namespace
} // namespace sneak::test
