#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>
#include <cstdint>

namespace sneak {

// How the particles move: a burst flies out and fades, a flame rises, narrows and
// cools from yellow to the effect's colour, shards are thrown out and fall, turning.
enum class ParticleKind : uint8_t { Burst, Flame, Shards };

template <>
struct EnumNames<ParticleKind> {
    static constexpr std::array names = {"burst", "flame", "shards"};
};

// One particle at one moment, relative to the effect's object.
struct Particle {
    Vec3 offset;
    float size = 0;  // half the edge of its square, or of its shard
    float alpha = 0; // 0 once it has died away
    Vec3 color;
    float spin = 0; // a shard's turn about the view axis, radians
};

// A burst of particles the client draws around its object. It plays for `duration`
// seconds of scaled game time (for ever with `loop`), and only while its object is
// active: deactivating the object ends it.
class ParticleEffect : public Component {
public:
    float duration = 1;
    bool loop = false;
    bool playOnEnable = false;
    Vec3 color{1, 1, 1};
    ParticleKind kind = ParticleKind::Burst;
    int count = 24;     // particles at once, 1 to kMaxParticles
    float spread = 1.5; // how far they travel in a life, in units

    static constexpr int kMaxParticles = 256;

    // Starts again from the beginning; an effect on an inactive object does not play.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds since the effect started, for drawing.
    float Elapsed() const;
    // Particle `index` (below `count`) `seconds` after the start. Each particle keeps
    // its own path from play to play, so the look does not shimmer frame to frame.
    Particle Sample(int index, float seconds) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ParticleEffect>& t) {
        t.Field("duration", &ParticleEffect::duration)
            .Field("loop", &ParticleEffect::loop)
            .Field("playOnEnable", &ParticleEffect::playOnEnable)
            .Field("color", &ParticleEffect::color)
            .Field("kind", &ParticleEffect::kind)
            .Field("count", &ParticleEffect::count)
            .Field("spread", &ParticleEffect::spread);
        t.Op("Play", &ParticleEffect::Play).Op("Stop", &ParticleEffect::Stop);
    }

private:
    bool playing_ = false;
    double start_ = 0;
};

} // namespace sneak
