#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>
#include <vector>

namespace sneak {

class AudioSystem;

// Plays clips on its object. Its own clip plays with Play (again from the start when it
// is playing); one-shots play other clips beside it and leave `clip` alone. Disabling
// the source stops everything it plays.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1; // 0..1
    bool loop = false;
    bool playOnEnable = false;
    // A positional source is heard from where its object stands: full up to
    // `minDistance`, fading with distance, silent from `maxDistance`, and panned to the
    // listener's side. Others (music, the interface) sound the same everywhere.
    bool positional = false;
    float minDistance = 2;
    float maxDistance = 40;

    void Play();
    void Stop();
    // Plays `oneShot` once at volume × `volumeScale`, beside whatever plays already.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
    // True while the clip or any one-shot still sounds.
    bool IsPlaying() const;
    void SetVolume(float value);

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    struct Voice {
        VoiceId id = 0;
        double start = 0;
        float length = 0;
        float scale = 1;
        bool loop = false;
    };
    bool Sounding(const Voice& v, double now) const;
    bool CanPlay(const char* what) const;
    void PlayOneShotNamed(std::string name); // "clip:NAME" or "NAME", from data
    // Places the voices for the listener; only while a device wants them.
    void UpdateGain(AudioSystem& audio);

    bool playing_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
};

} // namespace sneak
