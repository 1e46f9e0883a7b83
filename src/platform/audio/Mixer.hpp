#pragma once

#include "platform/audio/AudioDevice.hpp"
#include "platform/math/Vec3.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sneak {

// Where sound is heard from: the listener's position and the direction of its right ear.
struct ListenerPose {
    Vec3 position;
    Vec3 right = Vec3::Right();
};

// Gains of a source at `source` for `listener`: full up to `minDistance`, falling as
// minDistance / distance beyond it, fading to silence over the last quarter before
// `maxDistance`; panned by how far to the listener's side it stands (equal power, so a
// source straight ahead keeps gain 1 on both sides, and the far ear never goes silent).
StereoGain SpatialGain(const ListenerPose& listener, Vec3 source, float minDistance,
                       float maxDistance);

// The sum of every playing voice as interleaved stereo, without any device: the desktop
// output wraps one behind its lock, and tests listen to it directly.
class Mixer {
public:
    using Samples = std::shared_ptr<const std::vector<float>>;

    // `pitch` plays the samples that much faster (1: as made).
    void Start(VoiceId voice, Samples samples, float volume, bool loop, float pitch = 1);
    void Stop(VoiceId voice) { voices_.erase(voice); }
    void SetVolume(VoiceId voice, float volume);
    void SetGain(VoiceId voice, StereoGain gain);
    bool Playing(VoiceId voice) const { return voices_.count(voice) != 0; }
    size_t VoiceCount() const { return voices_.size(); }

    // Writes `frames` stereo frames (2 × frames floats, clamped to -1..1) into `out`.
    // Looping voices are scaled by `music`, the rest by `effects`; finished one-shots
    // are dropped.
    void Mix(float* out, int frames, float music, float effects);

private:
    struct Voice {
        Samples samples;
        double at = 0;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        StereoGain gain;
    };
    std::map<VoiceId, Voice> voices_;
};

} // namespace sneak
