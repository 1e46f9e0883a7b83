/*
 * Turns a source's position into left and right gains, and sums the playing voices into one
 * interleaved stereo buffer. Voices sit in a map by id: Start puts one in, SetVolume and SetGain
 * adjust it between Mix calls, and Mix moves its read position on and erases a one-shot that has
 * run out. SpatialGain touches no voice; its result reaches one through SetGain.
 */
#include "platform/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

StereoGain SpatialGain(const ListenerPose& listener, Vec3 source, float minDistance,
                       float maxDistance) {
    // The floor keeps the divisions by `lo` away from zero. With `hi` equal to `lo` the fade has
    // no width, and the `d >= hi` test catches that case before its division.
    const float lo = std::max(minDistance, 0.01f);
    const float hi = std::max(maxDistance, lo);
    const Vec3 to = source - listener.position;
    const float d = to.Length();
    float gain = lo / std::max(d, lo);
    // For distances 2 and 10 the fade starts at 8; at 9 the gain is 2/9 halved, about 0.11.
    const float fadeFrom = hi - 0.25f * (hi - lo);
    if (d >= hi)
        gain = 0;
    else if (d > fadeFrom)
        gain *= (hi - d) / (hi - fadeFrom);
    // Near the listener's head the direction means nothing: the pan eases to the middle.
    const float side = d > 1e-4f ? std::clamp(Dot(to, listener.right) / d, -1.0f, 1.0f) : 0.0f;
    // The 0.8 keeps some sound in the far ear: fully to the right gives about 0.22 left and 1.40
    // right before distance.
    const float pan = side * std::min(1.0f, d / lo) * 0.8f;
    constexpr float kQuarterPi = 0.78539816f;
    const float angle = (pan + 1) * kQuarterPi; // 0: all left, pi/2: all right
    constexpr float kCentre = 1.41421356f;      // so that straight ahead is 1 on each side
    return {gain * std::cos(angle) * kCentre, gain * std::sin(angle) * kCentre};
}

void Mixer::Start(VoiceId voice, Samples samples, float volume, bool loop, float pitch) {
    // An id already playing is replaced and starts over with the default gain, so SetGain has to
    // follow Start. The pitch floor keeps the read position moving forward, so a one-shot comes to
    // its end.
    voices_[voice] = Voice{std::move(samples), 0, volume, std::max(pitch, 0.05f), loop, {}};
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void Mixer::SetGain(VoiceId voice, StereoGain gain) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.gain = gain;
}

void Mixer::Mix(float* out, int frames, float music, float effects) {
    std::fill(out, out + 2 * size_t(std::max(frames, 0)), 0.0f);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const std::vector<float>& s = *v.samples;
        const double size = double(s.size());
        const float gain = v.volume * (v.loop ? music : effects);
        const float left = gain * v.gain.left, right = gain * v.gain.right;
        for (int i = 0; i < frames && !s.empty(); ++i) {
            if (v.at >= size) {
                if (!v.loop) break;
                v.at -= size;
            }
            // Linear between neighbours, so a pitched voice does not buzz.
            const size_t a = size_t(v.at);
            // A loop's last sample blends into its first, so the seam is smooth; a one-shot holds
            // its last.
            const size_t b = a + 1 < s.size() ? a + 1 : (v.loop ? 0 : a);
            const float f = float(v.at - double(a));
            const float x = s[a] + (s[b] - s[a]) * f;
            out[2 * i] += x * left;
            out[2 * i + 1] += x * right;
            v.at += v.pitch;
        }
        // A one-shot without samples goes at once, while an empty loop stays listed and silent.
        if (!v.loop && (s.empty() || v.at >= size))
            it = voices_.erase(it);
        else
            ++it;
    }
    // Clamped after the sum, not per voice: two voices at 0.8 add up to 1.6 and come out as 1.
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace sneak
