/*
 * Feeds clips to SDL audio. Start turns a clip into samples once, keeps them in a cache and hands
 * them to the mixer; SDL calls Callback from its own thread, and Mix fills the output buffer
 * there. Both sides share the mixer, the volumes and the pause flags under one mutex. When audio
 * does not open, the object still exists and Start only reports the clip.
 */
#include "client/SdlAudio.hpp"

#include "platform/audio/AudioClip.hpp"

#include <SDL.h>

#include <algorithm>

namespace sneak::client {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return d;
    }
    d->initialised_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = d.get();
    // With no changes allowed, SDL converts to whatever the hardware uses, so the callback gets
    // stereo floats at kRate. The device opens paused, and no callback runs until it is released
    // below.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d->device_) {
        error = std::string("no audio output: ") + SDL_GetError();
        return d;
    }
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

// Closing the device waits for a running callback, so it must come before the mixer and the mutex
// are destroyed.
SdlAudioDevice::~SdlAudioDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Start(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    if (!device_) {
        if (onStart) onStart(clip.Name());
        return;
    }
    std::shared_ptr<const std::vector<float>> samples;
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(&clip);
        if (it != cache_.end()) samples = it->second;
    }
    if (!samples) {
        // Made outside the lock: the callback never waits for synthesis.
        samples = std::make_shared<const std::vector<float>>(clip.Synthesise(kRate));
        std::lock_guard lock(mutex_);
        cache_[&clip] = samples;
    }
    {
        std::lock_guard lock(mutex_);
        // A clip that asks for it sounds a little higher or lower each time.
        float pitch = 1;
        if (const float spread = clip.Definition().pitchVariation; spread > 0) {
            pitchSeed_ = pitchSeed_ * 1664525u + 1013904223u;
            // The top 24 bits of the seed become a number from -1 to just under 1: 12582912 /
            // 8388608 - 1 = 0.5, so a spread of 0.1 gives a pitch of 1.05.
            pitch += spread * (float(pitchSeed_ >> 8) / float(1u << 23) - 1.0f);
        }
        mixer_.Start(voice, samples, volume, loop, pitch);
    }
    if (onStart) onStart(clip.Name());
}

void SdlAudioDevice::Stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    mixer_.Stop(voice);
}

void SdlAudioDevice::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(mutex_);
    mixer_.SetVolume(voice, volume);
}

void SdlAudioDevice::SetGain(VoiceId voice, StereoGain gain) {
    std::lock_guard lock(mutex_);
    mixer_.SetGain(voice, gain);
}

void SdlAudioDevice::SetListener(float volume, bool paused) {
    std::lock_guard lock(mutex_);
    listener_ = volume;
    paused_ = paused;
}

void SdlAudioDevice::SetMix(float master, float music, float effects) {
    std::lock_guard lock(mutex_);
    master_ = master;
    music_ = music;
    effects_ = effects;
}

void SdlAudioDevice::SetSuspended(bool suspended) {
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    // A frame is two floats, 8 bytes, so 8192 bytes are 1024 frames.
    static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream),
                                            bytes / int(2 * sizeof(float)));
}

void SdlAudioDevice::Mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    // The mixer is not called while sound is held, so the voices are not played on in silence.
    if (paused_ || suspended_) {
        std::fill(out, out + 2 * frames, 0.0f);
        return;
    }
    const float all = listener_ * master_;
    mixer_.Mix(out, frames, all * music_, all * effects_);
}

} // namespace sneak::client
