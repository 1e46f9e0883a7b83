#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>
#include <vector>

namespace sneak {

// Plays clips on its object. Its own clip plays with Play (again from the start when it
// is playing); one-shots play other clips beside it and leave `clip` alone. Disabling
// the source stops everything it plays.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1; // 0..1
    bool loop = false;
    bool playOnEnable = false;

    void Play();
    void Stop();
    // Plays `oneShot` once at volume × `volumeScale`, beside whatever plays already.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
    // True while the clip or any one-shot still sounds.
    bool IsPlaying() const;
    void SetVolume(float value);

    void OnEnable() override;
    void OnDisable() override;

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

    bool playing_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
};

} // namespace sneak
