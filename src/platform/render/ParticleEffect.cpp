/*
 * Runs the clock of a particle effect and works out where each particle is at a given moment. Play
 * only records a start time; nothing is stepped per frame, since Sample computes a particle afresh
 * from its index, the elapsed seconds and the effect's fields.
 */
#include "platform/render/ParticleEffect.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

void ParticleEffect::Play() {
    if (!Object().ActiveInHierarchy()) {
        Log::Warning("particle effect \"" + Object().Path() + "\" is inactive; not played");
        return;
    }
    playing_ = true;
    start_ = Time::Now();
}

void ParticleEffect::Stop() {
    playing_ = false;
}

// playing_ stays true when a single play runs out, so the end is found here from the elapsed time.
bool ParticleEffect::IsPlaying() const {
    return playing_ && Object().ActiveInHierarchy() && (loop || Elapsed() < duration);
}

float ParticleEffect::Elapsed() const {
    // Subtracted as doubles before narrowing, so a long game time does not cost precision.
    return playing_ ? float(Time::Now() - start_) : 0.0f;
}

namespace {

// A repeatable number in [0, 1] for a particle's own path.
float Hash01(uint32_t n) {
    // Relies on unsigned arithmetic wrapping round.
    n = (n << 13U) ^ n;
    n = n * (n * n * 15731U + 789221U) + 1376312589U;
    return float(n & 0x7fffffffU) / float(0x7fffffff);
}

Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

} // namespace

Particle ParticleEffect::Sample(int index, float seconds) const {
    const auto i = uint32_t(std::max(index, 0));
    // Three inputs for each index, so neighbouring particles share none of these.
    const float r0 = Hash01(i * 3), r1 = Hash01(i * 3 + 1), r2 = Hash01(i * 3 + 2);
    // A looping effect staggers its particles over one second; a single one moves them
    // together over its duration.
    float phase = loop ? std::fmod(std::max(seconds, 0.0f) + Hash01(i * 7 + 3), 1.0f)
                       : std::clamp(seconds / std::max(duration, 0.01f), 0.0f, 1.0f);
    Particle p;
    p.color = color;
    switch (kind) {
    case ParticleKind::Burst: {
        // The upward part is at least 0.2, so the direction never has zero length.
        Vec3 dir = Vec3{r0 - 0.5f, r1 * 0.8f + 0.2f, r2 - 0.5f}.Normalized();
        p.offset = dir * (phase * spread);
        p.size = 0.08f * (1.2f - phase);
        p.alpha = 1 - phase;
        break;
    }
    case ParticleKind::Flame: {
        // Born across the base, drawn in toward the middle as it climbs, with a sway.
        float x = (r0 - 0.5f) * 0.6f * spread, z = (r2 - 0.5f) * 0.3f * spread;
        float narrow = 1 - 0.7f * phase;
        float sway = 0.08f * spread * std::sin(6.0f * phase + r1 * 6.28f);
        p.offset = {x * narrow + sway, phase * spread * (0.8f + 0.4f * r1), z * narrow};
        p.size = (0.025f + 0.06f * (1 - phase)) * std::max(spread, 0.1f) * 0.5f;
        // Fades in over the first tenth, then out: phase 0.05 gives 0.425, 0.1 gives 0.85 and 1
        // gives 0.
        p.alpha = 0.85f * (phase < 0.1f ? phase * 10 : 1 - (phase - 0.1f) / 0.9f);
        p.color = Mix(Vec3{1.0f, 0.92f, 0.45f}, color, std::min(phase * 1.6f, 1.0f));
        break;
    }
    case ParticleKind::Shards: {
        // Thrown out and down over the effect's life, falling ever faster.
        float angle = r0 * 6.2832f;
        float out = (0.3f + 0.7f * r1) * spread;
        // A shard rises at first if r2 is above 0 and is back at its starting height at phase r2 /
        // 4.
        p.offset = {std::cos(angle) * out * phase, (0.4f * r2 - 1.6f * phase) * phase * spread,
                    std::sin(angle) * out * phase * 0.6f};
        p.size = 0.03f + 0.05f * r2;
        p.alpha = phase < 0.8f ? 1 : (1 - phase) * 5;
        p.spin = r1 * 6.2832f + phase * (4 + 8 * r0);
        break;
    }
    }
    return p;
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

// Enabling again does not resume the play; it starts over only with playOnEnable.
void ParticleEffect::OnDisable() {
    playing_ = false;
}

} // namespace sneak
