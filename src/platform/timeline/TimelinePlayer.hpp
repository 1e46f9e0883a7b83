#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/timeline/TimelineAsset.hpp"

#include <array>
#include <vector>

namespace sneak {

// What a player does when its time reaches the asset's end.
enum class TimelineWrap : uint8_t { None, Hold, Loop };

template <>
struct EnumNames<TimelineWrap> {
    static constexpr std::array names = {"none", "hold", "loop"};
};

// Plays one timeline asset at a time on scaled game time. Each frame it switches the
// activation tracks' objects to match the time and fires the signals that the time
// passed over. A time set from code jumps: the signals it jumps over do not fire.
// With wrap "none" (the default) reaching the end evaluates the end, stops and rewinds.
class TimelinePlayer : public Component {
public:
    Ref<TimelineAsset> asset;
    TimelineWrap wrapMode = TimelineWrap::None;
    bool playOnEnable = false;
    CallbackList played;  // after a play starts
    CallbackList stopped; // after a play ends, at the end or by Stop

    // Plays `asset` from the start (a play in progress is stopped first).
    void Play();
    void Play(TimelineAsset* next);
    // Ends the play: activation tracks take their post-playback state, time goes to 0.
    // Switching the player's object off ends a play too, leaving the tracks' objects as
    // they are.
    void Stop();
    void Pause();
    void Resume();

    bool IsPlaying() const { return playing_ && !paused_; }
    double GetTime() const { return time_; }
    // Jumps to `time`, clamped to 0..duration; the next frame plays on from there.
    void SetTime(double time);
    double GetDuration() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    static void Reflect(TypeBuilder<TimelinePlayer>& t);

private:
    void PlayAsset(TimelineAsset* target) { Play(target); }
    void SetTimeSeconds(float seconds) { SetTime(seconds); }
    void Advance(double dt);
    void Evaluate(double time);
    void FireSignals(double from, double to);
    void End(bool postPlayback);

    Ref<TimelineAsset> playingAsset_;
    std::vector<size_t> signalOrder_;
    std::vector<int8_t> activeAtStart_;
    double time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool fresh_ = false;  // the first frame of a play also fires signals at its start time
    uint64_t serial_ = 0; // moves on at every play and stop, so signals can tell
};

} // namespace sneak
