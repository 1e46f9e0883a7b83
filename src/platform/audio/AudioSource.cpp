/*
 * Starts, stops and adjusts the voices of one scene object by passing ids to the current audio
 * device. The ids and the sound time come from AudioSystem, and whether a voice still sounds is
 * worked out from its start and length, never asked of the device. The main voice and the
 * one-shots are kept apart so that each can be replaced or expire alone. Positional voices get
 * their gains at the start and again on late frames.
 */
#include "platform/audio/AudioSource.hpp"

#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"

#include <algorithm>

namespace sneak {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Field("positional", &AudioSource::positional)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
    // The names are what data calls. PlayOneShot is bound to the variant taking a clip name, since
    // data cannot pass a clip pointer and scale.
    t.Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Op("PlayOneShot", &AudioSource::PlayOneShotNamed)
        .Op("SetVolume", &AudioSource::SetVolume);
}

// The end is exclusive: a 0.5 s voice started at 10 has stopped sounding at 10.5. Sound time
// stands still while the listener is paused, so a paused voice does not run out.
bool AudioSource::Sounding(const Voice& v, double now) const {
    return v.loop || now - v.start < double(v.length);
}

// Together with OnDisable this keeps a disabled source silent: one stops what plays, the other
// refuses new voices.
bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning("audio source \"" + Object().Path() + "\" is disabled; " + what + " not played");
    return false;
}

void AudioSource::Play() {
    if (!clip) {
        Log::Error("audio source \"" + Object().Path() + "\" has no clip to play");
        return;
    }
    if (!CanPlay("its clip")) return;
    AudioSystem* audio = Service<AudioSystem>();
    if (!audio) return;
    // `playing_` stays true after a clip has run out, so it means a voice was started and not
    // stopped; IsPlaying also checks the time.
    if (playing_) audio->Device().Stop(main_.id);
    main_ = {audio->NewVoice(), audio->Now(), clip->Length(), 1, loop};
    playing_ = true;
    // `volume` is a public field that can be set to anything, so it is clamped on use.
    audio->Device().Start(main_.id, *clip, std::clamp(volume, 0.0f, 1.0f), loop);
    // Comes after Start, because the gain is addressed to a voice the device must already know.
    UpdateGain(*audio);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Error("audio source \"" + Object().Path() + "\": PlayOneShot without a clip");
        return;
    }
    if (!CanPlay("a one-shot")) return;
    AudioSystem* audio = Service<AudioSystem>();
    if (!audio) return;
    const double now = audio->Now();
    // Finished one-shots make room, so a source that plays many keeps a short list.
    std::erase_if(oneShots_, [&](const Voice& v) { return !Sounding(v, now); });
    // The scale is kept with the voice so that SetVolume can recompute its level later.
    Voice v{audio->NewVoice(), now, oneShot->Length(), volumeScale, false};
    oneShots_.push_back(v);
    audio->Device().Start(v.id, *oneShot, std::clamp(volume * volumeScale, 0.0f, 1.0f), false);
    UpdateGain(*audio);
}

void AudioSource::PlayOneShotNamed(std::string name) {
    std::string_view n = name;
    // Drops the five characters of "clip:", so "clip:door" and "door" find the same clip.
    if (n.starts_with("clip:")) n.remove_prefix(5);
    AudioSystem* audio = Service<AudioSystem>();
    if (!audio) return;
    const AudioClip* c = audio->Clips().Find(n);
    if (!c) {
        Log::Error("audio source \"" + Object().Path() + "\": PlayOneShot: unknown clip \"" +
                   std::string(n) + "\"");
        return;
    }
    PlayOneShot(c);
}

void AudioSource::Stop() {
    AudioSystem* audio = Service<AudioSystem>();
    if (!audio) return;
    AudioDevice& device = audio->Device();
    if (playing_) device.Stop(main_.id);
    playing_ = false;
    for (const Voice& v : oneShots_)
        device.Stop(v.id);
    oneShots_.clear();
}

bool AudioSource::IsPlaying() const {
    AudioSystem* audio = Service<AudioSystem>();
    if (!audio) return false;
    const double now = audio->Now();
    if (playing_ && Sounding(main_, now)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const Voice& v) { return Sounding(v, now); });
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    AudioSystem* audio = Service<AudioSystem>();
    if (!audio) return;
    AudioDevice& device = audio->Device();
    if (playing_) device.SetVolume(main_.id, volume);
    for (const Voice& v : oneShots_)
        device.SetVolume(v.id, std::clamp(volume * v.scale, 0.0f, 1.0f));
}

void AudioSource::UpdateGain(AudioSystem& audio) {
    if (!positional || !audio.Device().WantsSamples()) return;
    const ListenerPose* listener = audio.Listener(GetWorld());
    // Without a listener the voices keep the gains they have.
    if (!listener) return;
    const StereoGain gain = SpatialGain(*listener, Object().Position(), minDistance, maxDistance);
    AudioDevice& device = audio.Device();
    if (playing_) device.SetGain(main_.id, gain);
    for (const Voice& v : oneShots_)
        device.SetGain(v.id, gain);
}

void AudioSource::OnLateFrame() {
    // Headless runs stop here: nothing is mixed, so nothing needs placing.
    if (!positional || (!playing_ && oneShots_.empty())) return;
    if (AudioSystem* audio = GetServices().audio) UpdateGain(*audio);
}

void AudioSource::OnEnable() {
    // Testing the clip here keeps an empty source from logging the error Play would give.
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace sneak
