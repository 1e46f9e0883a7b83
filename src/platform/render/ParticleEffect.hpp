#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// A burst of particles the client draws around its object. It plays for `duration`
// seconds of scaled game time (for ever with `loop`), and only while its object is
// active: deactivating the object ends it.
class ParticleEffect : public Component {
public:
    float duration = 1;
    bool loop = false;
    bool playOnEnable = false;
    Vec3 color{1, 1, 1};

    // Starts again from the beginning; an effect on an inactive object does not play.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds since the effect started, for drawing.
    float Elapsed() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ParticleEffect>& t) {
        t.Field("duration", &ParticleEffect::duration)
            .Field("loop", &ParticleEffect::loop)
            .Field("playOnEnable", &ParticleEffect::playOnEnable)
            .Field("color", &ParticleEffect::color);
        t.Op("Play", &ParticleEffect::Play).Op("Stop", &ParticleEffect::Stop);
    }

private:
    bool playing_ = false;
    double start_ = 0;
};

} // namespace sneak
