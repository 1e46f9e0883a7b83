/*
 * Turns a JSON sound list into named clips and renders a clip's definition into mono samples.
 * ClipBank::Load reads the list, LoadSound fills and checks one definition tree, and AudioClip
 * keeps that tree with its computed length. Synthesise later walks the tree through Synth, which
 * splits sequences, layers and tunes into single voices for SynthVoice to append to one output
 * buffer. The length calculation and the synthesis walk the same tree separately, so a change to
 * how a kind lays out time must be made in both. One noise seed runs through the whole walk, so
 * the order of parts affects the samples.
 */
#include "platform/audio/AudioClip.hpp"
#include "platform/reflect/JsonFile.hpp"

#include "platform/audio/AudioSystem.hpp"
#include "platform/object/Services.hpp"
#include "platform/reflect/AssetReference.hpp"
#include "platform/reflect/DataRecord.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sneak {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// In seconds. It limits each written duration, and the whole clip once repeats are counted.
constexpr float kMaxDuration = 600;
// The outermost sound has depth 0 and a sequence or layer is refused at depth 4, so at most four
// of them nest, with plain sounds inside the innermost.
constexpr int kMaxDepth = 4;

// Recurses through the parts: a sequence adds them, a layer takes the longest, and both multiply
// by the repeat count. Parts of 0.2 s and 0.3 s with repeat 2 give 1 s as a sequence and 0.6 s as
// a layer.
float SoundLength(const SoundDef& d) {
    switch (d.kind) {
    case SoundKind::Sequence: {
        float sum = 0;
        for (const SoundDef& p : d.parts)
            sum += SoundLength(p);
        return sum * float(d.repeat);
    }
    case SoundKind::Layer: {
        float longest = 0;
        for (const SoundDef& p : d.parts)
            longest = std::max(longest, SoundLength(p));
        return longest * float(d.repeat);
    }
    case SoundKind::Notes: {
        float beats = 0;
        // Beats sit at the odd indexes of the flat list, after their frequencies.
        for (size_t i = 1; i < d.notes.size(); i += 2)
            beats += d.notes[i];
        return beats * d.beat * float(d.repeat);
    }
    default:
        return d.duration;
    }
}

// Levels run from -1 to 1. The triangle's two halves meet at 1 when phase is 0.5, and it is back
// at 0 at 0.75.
float WaveAt(Wave w, float phase) { // phase in 0..1
    switch (w) {
    case Wave::Sine:
        return std::sin(2 * kPi * phase);
    case Wave::Square:
        return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Triangle:
        return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Saw:
        return 2 * phase - 1;
    }
    return 0;
}

// Level of the envelope at sample i of n.
float Envelope(const SoundDef& d, size_t i, size_t n, float rate) {
    const float t = float(i) / rate;
    // At least one sample long, so an attack or release of 0 never divides by zero.
    const float attack = std::max(1.0f / rate, d.attack);
    const float release = std::max(1.0f / rate, d.release);
    float level = 1;
    if (t < attack)
        level = t / attack;
    else if (d.decay > 0 && t < attack + d.decay)
        level = 1 - (1 - d.sustain) * (t - attack) / d.decay;
    else
        level = d.sustain;
    // The release multiplies whatever level was reached, so a sound shorter than its attack and
    // release still fades. At 22050 Hz a release of 0.02 s covers the last 441 samples.
    return level * std::min(1.0f, float(n - i) / (release * rate));
}

// A one-pole filter's smoothing factor for a cutoff in Hz.
float PoleOf(float cutoff, int rate) {
    return 1.0f - std::exp(-2 * kPi * cutoff / float(rate));
}

void Synth(const SoundDef& d, int rate, float gain, uint32_t& seed, std::vector<float>& out);

// Appends one voice to `out`. Phase and filter states are local, so each voice starts afresh,
// while `seed` is shared and lets successive noise parts continue the sequence instead of
// repeating it.
void SynthVoice(const SoundDef& d, int rate, float gain, uint32_t& seed, std::vector<float>& out) {
    const size_t n = size_t(std::lround(double(d.duration) * rate));
    if (d.kind == SoundKind::Rest) {
        out.insert(out.end(), n, 0.0f);
        return;
    }
    // A factor of 1 makes the filter follow its input exactly, which is how a lowpass of 0 is
    // switched off.
    const float low = d.lowpass > 0 ? PoleOf(d.lowpass, rate) : 1.0f;
    const float high = d.highpass > 0 ? PoleOf(d.highpass, rate) : 0.0f;
    float phase = 0, lowState = 0, highState = 0;
    for (size_t i = 0; i < n; ++i) {
        float s = 0;
        if (d.kind == SoundKind::Noise) {
            seed = seed * 1664525u + 1013904223u; // a fixed sequence: the same sound each run
            // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 to just under 2,
            // shifted to -1 up to just under 1.
            s = float(seed >> 8) / float(1u << 23) - 1.0f;
        } else {
            float f = d.frequency;
            // With a single sample, n - 1 would be 0 and the division meaningless, so the starting
            // frequency stays.
            if (d.kind == SoundKind::Sweep && n > 1)
                f = d.frequency + (d.to - d.frequency) * float(i) / float(n - 1);
            s = WaveAt(d.wave, phase);
            // Phase is accumulated rather than computed from time, so a sweep changes pitch
            // without jumps in the wave. Removing the whole part keeps it in the range WaveAt
            // expects.
            phase += f / float(rate);
            phase -= std::floor(phase);
        }
        lowState += (s - lowState) * low;
        s = lowState;
        if (d.highpass > 0) {
            // This state follows the slow part of the signal; subtracting it leaves the fast part.
            highState += (s - highState) * high;
            s -= highState;
        }
        out.push_back(s * Envelope(d, i, n, float(rate)) * d.volume * gain);
    }
}

void Synth(const SoundDef& d, int rate, float gain, uint32_t& seed, std::vector<float>& out) {
    switch (d.kind) {
    case SoundKind::Sequence:
        // The container's volume is folded into the gain passed down, so volumes multiply through
        // the nesting.
        for (int r = 0; r < d.repeat; ++r)
            for (const SoundDef& p : d.parts)
                Synth(p, rate, gain * d.volume, seed, out);
        return;
    case SoundKind::Layer:
        for (int r = 0; r < d.repeat; ++r) {
            // Each repeat is mixed from the current end of the output, so it starts after the
            // longest part of the one before. Parts are rendered into their own buffer because
            // Synth only appends, then added sample by sample.
            const size_t at = out.size();
            std::vector<float> part;
            for (const SoundDef& p : d.parts) {
                part.clear();
                Synth(p, rate, gain * d.volume, seed, part);
                if (out.size() < at + part.size()) out.resize(at + part.size(), 0.0f);
                for (size_t i = 0; i < part.size(); ++i)
                    out[at + i] += part[i];
            }
        }
        return;
    case SoundKind::Notes: {
        // Each note is a copy of the tune's definition with its own pitch and duration, so wave,
        // filters and envelope apply to every note separately. SynthVoice applies the volume,
        // which is why the gain goes on unmultiplied here.
        SoundDef note = d;
        note.kind = SoundKind::Tone;
        for (int r = 0; r < d.repeat; ++r)
            for (size_t i = 0; i + 1 < d.notes.size(); i += 2) {
                note.duration = d.notes[i + 1] * d.beat;
                note.frequency = d.notes[i];
                if (note.frequency <= 0) note.kind = SoundKind::Rest;
                SynthVoice(note, rate, gain, seed, out);
                // Undoes the switch to a rest, or every later note would be silent too.
                note.kind = SoundKind::Tone;
            }
        return;
    }
    default:
        SynthVoice(d, rate, gain, seed, out);
    }
}

// "C4", "F#3", "Bb2" → Hz; false for anything else.
bool NoteFrequency(std::string_view name, float& hz) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semitone = kSemitone[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
    // The length test comes first, so "C#" is refused before its missing octave is read. Exactly
    // one digit from 0 to 8 must remain.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return false;
    // C4 gives 12 * 5 + 0 = 60 and A4 gives 69, the 440 Hz reference; each 12 steps double the
    // frequency.
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    hz = 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
    return true;
}

// A written tune into (frequency, beats) pairs; the fault names the first bad note.
bool ParseNotes(const std::string& text, std::vector<float>& out, std::string& fault) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t end = std::min(text.find(' ', i), text.size());
        const std::string_view token = std::string_view(text).substr(i, end - i);
        i = end;
        const size_t colon = token.find(':');
        const std::string_view name = token.substr(0, colon);
        float beats = 1;
        if (colon != std::string_view::npos) {
            const std::string b(token.substr(colon + 1));
            char* stop = nullptr;
            beats = std::strtof(b.c_str(), &stop);
            // A leftover character, as in "2x", is a fault, and the negated range test also
            // refuses NaN.
            if (b.empty() || *stop || !(beats > 0 && beats <= 64)) {
                fault = "note \"" + std::string(token) + "\": beats lie in (0, 64]";
                return false;
            }
        }
        float hz = 0;
        if (name != "-" && !NoteFrequency(name, hz)) {
            fault = "unknown note \"" + std::string(token) + "\" (like C4, F#3, Bb2 or -)";
            return false;
        }
        out.push_back(hz);
        out.push_back(beats);
    }
    if (out.empty()) fault = "no notes to play";
    return !out.empty();
}

// Fills `d` from one JSON object and calls itself for parts. Faults are reported through `ctx` and
// reading mostly goes on, so one load can name several of them.
bool LoadSound(SoundDef& d, const nlohmann::json& j, LoadContext& ctx, int depth) {
    DataRecord r(j, ctx, "a sound");
    std::string kind;
    if (!r.Read("kind", kind, true)) return false;
    auto positive = [&](const char* key, float& v, float max, bool required = true) {
        if (!r.Read(key, v, required)) return;
        if (!(v > 0 && v <= max)) {
            auto s = ctx.Push(key);
            ctx.Fail(std::string(key) + " must lie in (0, " + FormatFloat(max) + "]");
        }
    };
    auto envelope = [&] {
        r.Read("volume", d.volume);
        r.Read("attack", d.attack);
        r.Read("decay", d.decay);
        r.Read("sustain", d.sustain);
        r.Read("release", d.release);
        // Tests the values whether they were written or left at their defaults.
        if (d.volume < 0 || d.volume > 1 || d.attack < 0 || d.release < 0 || d.decay < 0 ||
            d.sustain < 0 || d.sustain > 1)
            ctx.Fail("volume and sustain lie in 0..1; attack, decay and release are not "
                     "negative");
        r.Read("lowpass", d.lowpass);
        r.Read("highpass", d.highpass);
        if (d.lowpass < 0 || d.lowpass > 20000 || d.highpass < 0 || d.highpass > 20000)
            ctx.Fail("lowpass and highpass lie in 0..20000 Hz");
    };
    auto shape = [&] {
        r.Read("wave", d.wave);
        envelope();
    };
    auto repeat = [&] {
        if (r.Read("repeat", d.repeat) && (d.repeat < 1 || d.repeat > 1000)) {
            auto s = ctx.Push("repeat");
            ctx.Fail("repeat lies in 1..1000");
        }
    };
    if (r.Read("pitchVariation", d.pitchVariation) &&
        (d.pitchVariation < 0 || d.pitchVariation > 0.5f)) {
        auto s = ctx.Push("pitchVariation");
        ctx.Fail("pitchVariation lies in 0..0.5");
    }
    if (kind == "tone") {
        d.kind = SoundKind::Tone;
        positive("frequency", d.frequency, 20000);
        positive("duration", d.duration, kMaxDuration);
        shape();
    } else if (kind == "sweep") {
        d.kind = SoundKind::Sweep;
        positive("from", d.frequency, 20000);
        positive("to", d.to, 20000);
        positive("duration", d.duration, kMaxDuration);
        shape();
    } else if (kind == "noise") {
        d.kind = SoundKind::Noise;
        positive("duration", d.duration, kMaxDuration);
        envelope();
    } else if (kind == "rest") {
        d.kind = SoundKind::Rest;
        positive("duration", d.duration, kMaxDuration);
    } else if (kind == "notes") {
        d.kind = SoundKind::Notes;
        shape();
        positive("beat", d.beat, 10, false);
        repeat();
        std::string text;
        if (r.Read("notes", text, true)) {
            std::string fault;
            if (!ParseNotes(text, d.notes, fault)) {
                auto s = ctx.Push("notes");
                ctx.Fail(fault);
            }
        }
    } else if (kind == "sequence" || kind == "layer") {
        d.kind = kind == "sequence" ? SoundKind::Sequence : SoundKind::Layer;
        // The default of 0.5 suits a single voice; here it would halve the parts again, turning a
        // tone at 0.5 into 0.25.
        d.volume = 1;
        r.Read("volume", d.volume);
        repeat();
        if (const auto* parts = r.Take("parts", true)) {
            auto s = ctx.Push("parts");
            if (depth >= kMaxDepth) {
                ctx.Fail("sequences nest too deep");
            } else if (!parts->is_array() || parts->empty()) {
                ctx.Fail("expected a non-empty list of sounds");
            } else {
                d.parts.resize(parts->size());
                for (size_t i = 0; i < parts->size(); ++i) {
                    auto p = ctx.Push(i);
                    // The result is not needed: ClipBank::Load rejects the list by the number of
                    // recorded errors.
                    LoadSound(d.parts[i], (*parts)[i], ctx, depth + 1);
                }
            }
        }
    } else {
        auto s = ctx.Push("kind");
        ctx.Fail("unknown sound kind \"" + kind +
                 "\" (tone, sweep, noise, rest, notes, sequence or layer)");
    }
    bool ok = r.Finish();
    // Only the outermost sound knows the full length: a 100 s part passes its own limit, but
    // repeated 7 times it makes 700 s and is refused.
    if (ok && depth == 0 && SoundLength(d) > kMaxDuration)
        return ctx.Fail("a clip lasts at most " + FormatFloat(kMaxDuration) + " s");
    return ok;
}

} // namespace

// The length is taken from the member `def_`, as the parameter has been moved from by then. This
// relies on `def_` being declared before `length_`.
AudioClip::AudioClip(std::string name, SoundDef def)
    : name_(std::move(name)), def_(std::move(def)), length_(SoundLength(def_)) {}

std::vector<float> AudioClip::Synthesise(int sampleRate) const {
    std::vector<float> out;
    // Each voice rounds its own sample count, so the total can differ slightly from the length;
    // the 16 spare samples absorb small differences without reallocating.
    out.reserve(size_t(double(length_) * sampleRate) + 16);
    // An FNV-1a hash of the name seeds the noise, so clips with different names generally get
    // different noise, and each gets the same in every run.
    uint32_t seed = 2166136261u;
    for (char c : name_)
        seed = (seed ^ uint8_t(c)) * 16777619u;
    Synth(def_, sampleRate, 1.0f, seed, out);
    return out;
}

bool ClipBank::Load(const std::filesystem::path& file, DataErrors& errors) {
    // The list may arrive with earlier errors in it, so success is judged by whether the count has
    // grown.
    const size_t before = errors.size();
    nlohmann::json doc;
    if (!ReadJsonFile(file, "sound list", doc, errors)) return false;
    LoadContext ctx(file.string(), errors);
    DataRecord r(doc, ctx, "a sound list");
    if (r.Read("sampleRate", sampleRate_) && (sampleRate_ < 8000 || sampleRate_ > 96000)) {
        auto s = ctx.Push("sampleRate");
        ctx.Fail("a sample rate lies in 8000..96000");
    }
    std::vector<std::unique_ptr<AudioClip>> clips;
    if (const auto* list = r.Take("clips", true)) {
        auto s = ctx.Push("clips");
        if (!list->is_object()) {
            ctx.Fail("expected an object of clips by name");
        } else {
            for (const auto& [name, def] : list->items()) {
                auto c = ctx.Push(name);
                SoundDef d;
                if (LoadSound(d, def, ctx, 0))
                    clips.push_back(std::make_unique<AudioClip>(name, std::move(d)));
            }
        }
    }
    r.Finish();
    if (errors.size() != before) return false;
    // Reached only without new faults, so a failed load keeps the earlier clips. A successful one
    // destroys them, and pointers to them end here.
    clips_ = std::move(clips);
    return true;
}

const AudioClip* ClipBank::Find(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

std::vector<std::string> ClipBank::Names() const {
    std::vector<std::string> out;
    for (const auto& c : clips_)
        out.push_back(c->Name());
    return out;
}

bool FieldTraits<const AudioClip*>::Load(const AudioClip*& out, const nlohmann::json& j,
                                         LoadContext& ctx) {
    const AudioSystem* audio = ctx.GetServices() ? ctx.GetServices()->audio : nullptr;
    return LoadAssetReference(out, j, ctx, "clip", audio ? &audio->Clips() : nullptr, "sound list",
                              ClipBank::kFile);
}

// Writes the same "clip:NAME" form that scene data uses, or "null" for an empty field.
void FieldTraits<const AudioClip*>::Format(const AudioClip* v, std::string& out) {
    out += v ? "clip:" + v->Name() : std::string("null");
}

} // namespace sneak
