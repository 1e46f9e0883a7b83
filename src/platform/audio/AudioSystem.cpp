/*
 * Holds the clip bank, the output device and the listener's state, and supplies the clock that
 * voices are timed by. Clips should be loaded before a device that wants samples is installed, as
 * their samples are made at that moment.
 */
#include "platform/audio/AudioSystem.hpp"

#include "platform/camera/Camera.hpp"
#include "platform/object/World.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>

namespace sneak {

AudioSystem::AudioSystem(const Clock& clock)
    : clock_(clock), device_(std::make_unique<NullAudioDevice>()) {}

bool AudioSystem::LoadClips(const std::filesystem::path& assetDir, DataErrors& errors) {
    return clips_.Load(assetDir / ClipBank::kFile, errors);
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    // Samples already made are kept when another device is installed.
    if (device_->WantsSamples() && samples_.empty())
        for (const std::string& name : clips_.Names())
            if (const AudioClip* c = clips_.Find(name))
                samples_[c] = c->Synthesise(clips_.SampleRate());
    // A new device has not heard the earlier volume and pause, so it is told at once.
    device_->SetListener(volume_, paused_);
}

const std::vector<float>* AudioSystem::Samples(const AudioClip& clip) const {
    auto it = samples_.find(&clip);
    return it == samples_.end() ? nullptr : &it->second;
}

void AudioSystem::SetListenerVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    device_->SetListener(volume_, paused_);
}

void AudioSystem::SetListenerPaused(bool paused) {
    // A second pause would otherwise overwrite `pausedAt_` and lose the time already held.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        pausedAt_ = clock_.RealTime();
    else
        pausedTotal_ += clock_.RealTime() - pausedAt_;
    device_->SetListener(volume_, paused_);
}

const ListenerPose* AudioSystem::Listener(const World& world) {
    if (poseFrame_ != clock_.Frame()) {
        poseFrame_ = clock_.Frame();
        const Camera* camera = world.FindComponent<Camera>();
        hasPose_ = camera && camera->IsActiveAndEnabled();
        if (hasPose_) pose_ = {camera->Object().Position(), camera->Object().Right()};
    }
    return hasPose_ ? &pose_ : nullptr;
}

double AudioSystem::Now() const {
    double now = clock_.RealTime() - pausedTotal_;
    // Takes off the pause still running: paused at 10 with 2 s held before, the time is 8, and at
    // real time 13 it is still 13 - 2 - 3 = 8.
    if (paused_) now -= clock_.RealTime() - pausedAt_;
    return now;
}

} // namespace sneak
