#pragma once

#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/Mixer.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sneak::client {

// Plays the synthesised clips through SDL audio in stereo, mixing every voice in SDL's
// callback.
// Looping voices count as music and the rest as effects for the two volume settings.
class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr int kRate = 44100;

    // Without an audio output it stays silent (with the reason in `error`), still telling
    // of each clip that starts, so captions show either way.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
    bool Audible() const { return device_ != 0; }
    ~SdlAudioDevice() override;

    bool WantsSamples() const override { return Audible(); }
    void Start(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetGain(VoiceId voice, StereoGain gain) override;
    void SetListener(float volume, bool paused) override;

    // The player's settings, 0..1 each.
    void SetMix(float master, float music, float effects);
    // Holds every sound while the window is out of focus.
    void SetSuspended(bool suspended);
    // Told of each clip that starts (for captions).
    std::function<void(const std::string& clip)> onStart;

private:
    SdlAudioDevice() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);
    void Mix(float* out, int frames);

    unsigned device_ = 0;
    bool initialised_ = false;
    std::mutex mutex_;
    Mixer mixer_;
    uint32_t pitchSeed_ = 0x2545f491u;
    std::map<const AudioClip*, std::shared_ptr<const std::vector<float>>> cache_;
    float listener_ = 1, master_ = 1, music_ = 1, effects_ = 1;
    bool paused_ = false, suspended_ = false;
};

} // namespace sneak::client
