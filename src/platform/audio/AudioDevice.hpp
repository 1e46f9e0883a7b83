#pragma once

#include <cstdint>

namespace sneak {

class AudioClip;

using VoiceId = uint64_t;

// Left and right gains of one voice.
struct StereoGain {
    float left = 1;
    float right = 1;
};

// Where sound goes. The desktop client puts a real output behind this; headless runs
// keep the silent one. Voices are started and stopped by the audio system, which
// also keeps their timing, so every device agrees on what is playing.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // True when the device needs the clips' samples (made once, when it is installed).
    virtual bool WantsSamples() const = 0;
    // A voice starts `clip` from its beginning at `volume` (the source's, 0..1).
    virtual void Start(VoiceId voice, const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Where a positional voice sits for the listener (a voice starts at 1 on both sides).
    virtual void SetGain(VoiceId, StereoGain) {}
    // The listener: master volume 0..1, and a pause that holds every voice.
    virtual void SetListener(float volume, bool paused) = 0;
};

// The headless output: silent.
class NullAudioDevice final : public AudioDevice {
public:
    bool WantsSamples() const override { return false; }
    void Start(VoiceId, const AudioClip&, float, bool) override {}
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetListener(float, bool) override {}
};

} // namespace sneak
