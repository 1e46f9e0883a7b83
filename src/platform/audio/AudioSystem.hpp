#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/Mixer.hpp"

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sneak {

class Clock;
class World;

// The engine's sound: the clip bank, the listener and the output device. Sound runs on
// the unscaled clock, so a time scale of 0 does not hold it; the listener's pause does.
class AudioSystem {
public:
    explicit AudioSystem(const Clock& clock);

    // Reads the sound list of the asset folder; false with the faults in `errors`.
    bool LoadClips(const std::filesystem::path& assetDir, DataErrors& errors);
    const ClipBank& Clips() const { return clips_; }

    // Installs an output device (null: the silent one). A device that wants samples
    // gets every clip made for it now.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& Device() { return *device_; }
    // Samples of a clip, made when a device that wants them was installed.
    const std::vector<float>* Samples(const AudioClip& clip) const;

    // --- the listener ------------------------------------------------------------------
    float ListenerVolume() const { return volume_; }
    void SetListenerVolume(float volume); // clamped to 0..1
    bool ListenerPaused() const { return paused_; }
    void SetListenerPaused(bool paused);

    // Where positional sources are heard from: the active rendering camera of `world`,
    // looked up once a frame; null when there is none (they then play as plain ones).
    const ListenerPose* Listener(const World& world);

    // Seconds of sound time: unscaled time less the time the listener spent paused.
    double Now() const;
    VoiceId NewVoice() { return ++lastVoice_; }

private:
    const Clock& clock_;
    ClipBank clips_;
    std::unique_ptr<AudioDevice> device_;
    std::unordered_map<const AudioClip*, std::vector<float>> samples_;
    float volume_ = 1;
    bool paused_ = false;
    double pausedAt_ = 0;
    double pausedTotal_ = 0;
    VoiceId lastVoice_ = 0;
    ListenerPose pose_;
    bool hasPose_ = false;
    uint64_t poseFrame_ = ~uint64_t(0);
};

} // namespace sneak
