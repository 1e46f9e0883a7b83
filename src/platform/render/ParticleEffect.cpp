#include "platform/render/ParticleEffect.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/time/Time.hpp"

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

bool ParticleEffect::IsPlaying() const {
    return playing_ && Object().ActiveInHierarchy() && (loop || Elapsed() < duration);
}

float ParticleEffect::Elapsed() const {
    return playing_ ? float(Time::Now() - start_) : 0.0f;
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() {
    playing_ = false;
}

} // namespace sneak
