#include "platform/audio/AudioClip.hpp"
#include "platform/reflect/JsonFile.hpp"

#include "platform/audio/AudioSystem.hpp"
#include "platform/object/Services.hpp"
#include "platform/reflect/DataRecord.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kMaxDuration = 600;
constexpr int kMaxDepth = 4;

float SoundLength(const SoundDef& d) {
    if (d.kind != SoundKind::Sequence) return d.duration;
    float sum = 0;
    for (const SoundDef& p : d.parts)
        sum += SoundLength(p);
    return sum * float(d.repeat);
}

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

void Synth(const SoundDef& d, int rate, float gain, uint32_t& seed, std::vector<float>& out) {
    if (d.kind == SoundKind::Sequence) {
        for (int r = 0; r < d.repeat; ++r)
            for (const SoundDef& p : d.parts)
                Synth(p, rate, gain * d.volume, seed, out);
        return;
    }
    const size_t n = size_t(std::lround(double(d.duration) * rate));
    const float attack = std::max(1.0f, d.attack * float(rate));
    const float release = std::max(1.0f, d.release * float(rate));
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float s = 0;
        if (d.kind == SoundKind::Noise) {
            seed = seed * 1664525u + 1013904223u; // a fixed sequence: the same sound each run
            s = float(seed >> 8) / float(1u << 23) - 1.0f;
        } else {
            float f = d.frequency;
            if (d.kind == SoundKind::Sweep && n > 1)
                f = d.frequency + (d.to - d.frequency) * float(i) / float(n - 1);
            s = WaveAt(d.wave, phase);
            phase += f / float(rate);
            phase -= std::floor(phase);
        }
        float env = std::min({1.0f, float(i) / attack, float(n - i) / release});
        out.push_back(s * env * d.volume * gain);
    }
}

bool LoadSound(SoundDef& d, const nlohmann::json& j, LoadContext& ctx, int depth) {
    DataRecord r(j, ctx, "a sound");
    std::string kind;
    if (!r.Read("kind", kind, true)) return false;
    auto positive = [&](const char* key, float& v, float max) {
        if (!r.Read(key, v, true)) return;
        if (!(v > 0 && v <= max)) {
            auto s = ctx.Push(key);
            ctx.Fail(std::string(key) + " must lie in (0, " + FormatFloat(max) + "]");
        }
    };
    auto shape = [&] {
        r.Read("wave", d.wave);
        r.Read("volume", d.volume);
        r.Read("attack", d.attack);
        r.Read("release", d.release);
        if (d.volume < 0 || d.volume > 1 || d.attack < 0 || d.release < 0)
            ctx.Fail("volume lies in 0..1; attack and release are not negative");
    };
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
        r.Read("volume", d.volume);
        r.Read("attack", d.attack);
        r.Read("release", d.release);
        if (d.volume < 0 || d.volume > 1 || d.attack < 0 || d.release < 0)
            ctx.Fail("volume lies in 0..1; attack and release are not negative");
    } else if (kind == "sequence") {
        d.kind = SoundKind::Sequence;
        d.volume = 1;
        r.Read("volume", d.volume);
        if (r.Read("repeat", d.repeat) && (d.repeat < 1 || d.repeat > 1000)) {
            auto s = ctx.Push("repeat");
            ctx.Fail("repeat lies in 1..1000");
        }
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
                    LoadSound(d.parts[i], (*parts)[i], ctx, depth + 1);
                }
            }
        }
    } else {
        auto s = ctx.Push("kind");
        ctx.Fail("unknown sound kind \"" + kind + "\" (tone, sweep, noise or sequence)");
    }
    bool ok = r.Finish();
    if (ok && depth == 0 && SoundLength(d) > kMaxDuration)
        return ctx.Fail("a clip lasts at most " + FormatFloat(kMaxDuration) + " s");
    return ok;
}

} // namespace

AudioClip::AudioClip(std::string name, SoundDef def)
    : name_(std::move(name)), def_(std::move(def)), length_(SoundLength(def_)) {}

std::vector<float> AudioClip::Synthesise(int sampleRate) const {
    std::vector<float> out;
    out.reserve(size_t(double(length_) * sampleRate) + 16);
    uint32_t seed = 2166136261u;
    for (char c : name_)
        seed = (seed ^ uint8_t(c)) * 16777619u;
    Synth(def_, sampleRate, 1.0f, seed, out);
    return out;
}

bool ClipBank::Load(const std::filesystem::path& file, DataErrors& errors) {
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
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    constexpr std::string_view kPrefix = "clip:";
    if (!j.is_string() || !j.get_ref<const std::string&>().starts_with(kPrefix))
        return ctx.Fail("expected a clip \"clip:NAME\", got " +
                        (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonTypeName(j)));
    std::string_view name =
        std::string_view(j.get_ref<const std::string&>()).substr(kPrefix.size());
    const AudioSystem* audio = ctx.GetServices() ? ctx.GetServices()->audio : nullptr;
    if (!audio) return ctx.Fail("no sound list is loaded to find clips in");
    out = audio->Clips().Find(name);
    if (!out)
        return ctx.Fail("unknown clip \"" + std::string(name) + "\" (not in " + ClipBank::kFile +
                        ")");
    return true;
}

void FieldTraits<const AudioClip*>::Format(const AudioClip* v, std::string& out) {
    out += v ? "clip:" + v->Name() : std::string("null");
}

} // namespace sneak
