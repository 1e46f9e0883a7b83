#pragma once

#include "platform/reflect/DataError.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sneak {

// How a clip's sound is made. A sequence plays its parts one after another, a layer
// all at once; notes play a written tune on one wave; a rest is silence.
enum class SoundKind : uint8_t { Tone, Noise, Sweep, Sequence, Layer, Notes, Rest };
enum class Wave : uint8_t { Sine, Square, Triangle, Saw };

template <>
struct EnumNames<Wave> {
    static constexpr std::array names = {"sine", "square", "triangle", "saw"};
};

struct SoundDef {
    SoundKind kind = SoundKind::Tone;
    Wave wave = Wave::Sine;
    float frequency = 440; // tone; a sweep's start
    float to = 440;        // a sweep's end
    float duration = 0;    // seconds; a sequence: the sum of its parts, repeated
    float volume = 0.5f;
    // The envelope: seconds up to full level, then down to `sustain` (a fraction of
    // it) over `decay`, and out over the last `release` seconds, so no part clicks.
    float attack = 0.005f;
    float decay = 0;
    float sustain = 1;
    float release = 0.02f;
    // One-pole filters in Hz (0: off): lowpass softens noise into rumble and thuds,
    // highpass thins it into hiss and clicks.
    float lowpass = 0;
    float highpass = 0;
    float beat = 0.25f;       // notes: seconds a beat
    std::vector<float> notes; // notes: pairs of frequency (0: a rest) and beats
    int repeat = 1;           // a sequence plays its parts this many times
    float pitchVariation = 0; // a clip plays up to this much higher or lower each time
    std::vector<SoundDef> parts;
};

// A named sound. Its samples are made from its definition when an output device asks
// for them; headless runs only need its length.
class AudioClip {
public:
    AudioClip(std::string name, SoundDef def);

    const std::string& Name() const { return name_; }
    float Length() const { return length_; } // seconds
    const SoundDef& Definition() const { return def_; }

    // Mono samples in -1..1 at `sampleRate`, Length() seconds of them.
    std::vector<float> Synthesise(int sampleRate) const;

private:
    std::string name_;
    SoundDef def_;
    float length_ = 0;
};

// Every clip the scene data may name, read from the sound list of the asset folder:
//   { "sampleRate": 22050,
//     "clips": { "door": { "kind": "sweep", "from": 320, "to": 140, "duration": 0.5 },
//                "hit": { "kind": "noise", "duration": 0.15, "volume": 0.8 },
//                "jingle": { "kind": "sequence", "parts": [ { "kind": "tone", "frequency": 523,
//                            "duration": 0.2, "wave": "square" }, ... ], "repeat": 2 },
//                "step": { "kind": "layer", "parts": [ ... ], "pitchVariation": 0.08 },
//                "tune": { "kind": "notes", "beat": 0.2, "wave": "triangle",
//                          "notes": "C4 E4 G4:2 - A3:4" } } }
// A note is a letter, an optional # or b and an octave, with ":BEATS" (default 1);
// "-" rests a beat (or "-:BEATS").
class ClipBank {
public:
    static constexpr const char* kFile = "sounds.json";

    // False with the faults in `errors` when the list cannot be read.
    bool Load(const std::filesystem::path& file, DataErrors& errors);

    const AudioClip* Find(std::string_view name) const;
    size_t Size() const { return clips_.size(); }
    int SampleRate() const { return sampleRate_; }
    std::vector<std::string> Names() const;

private:
    // Clips never move once loaded: fields point at them.
    std::vector<std::unique_ptr<AudioClip>> clips_;
    int sampleRate_ = 22050;
};

// Scene data names a clip as "clip:NAME"; null leaves the field empty.
template <>
struct FieldTraits<const AudioClip*> {
    static const char* Kind() { return "clip"; }
    static bool Load(const AudioClip*& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const AudioClip* v, std::string& out);
};

} // namespace sneak
