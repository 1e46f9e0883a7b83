/*
 * Moves a play forward by the scaled frame time, switches the tracks' objects to match and then
 * fires the signals passed, so callbacks find the objects already switched. Play copies the asset
 * reference and prepares the signal order; OnLateFrame then drives Advance until End. Callbacks
 * may start or stop a play from inside a frame, which moves serial_, and the interrupted work
 * compares it and gives up.
 */
#include "platform/timeline/TimelinePlayer.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {
// Frame steps add up with rounding dust; an end this close counts as reached.
constexpr double kEndSlack = 1e-6;
} // namespace

void TimelinePlayer::Reflect(TypeBuilder<TimelinePlayer>& t) {
    t.Field("asset", &TimelinePlayer::asset)
        .Field("wrapMode", &TimelinePlayer::wrapMode)
        .Field("playOnEnable", &TimelinePlayer::playOnEnable)
        .Field("played", &TimelinePlayer::played)
        .Field("stopped", &TimelinePlayer::stopped);
    // Both overloads go by the name Play; the cast picks the one without an argument, PlayAsset
    // stands for the other.
    t.Op("Play", static_cast<void (TimelinePlayer::*)()>(&TimelinePlayer::Play))
        .Op("Play", &TimelinePlayer::PlayAsset)
        .Op("Stop", &TimelinePlayer::Stop)
        .Op("Pause", &TimelinePlayer::Pause)
        .Op("Resume", &TimelinePlayer::Resume)
        .Op("SetTime", &TimelinePlayer::SetTimeSeconds);
}

void TimelinePlayer::Play() {
    Play(asset.Get());
}

void TimelinePlayer::Play(TimelineAsset* next) {
    if (!next) {
        Log::Error("timeline player \"" + Object().Path() + "\" has no asset to play");
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("timeline player \"" + Object().Path() + "\" is inactive; not played");
        return;
    }
    // Stopping first applies the old play's post-playback states, so the active flags recorded
    // below already include them.
    if (playing_) Stop();
    asset = next;
    playingAsset_ = next;
    signalOrder_.resize(next->signals.size());
    for (size_t i = 0; i < signalOrder_.size(); ++i)
        signalOrder_[i] = i;
    // Sorts indices and leaves the asset alone. Signals at equal times keep their listed order:
    // times 3, 1, 1 give 1, 2, 0.
    std::stable_sort(signalOrder_.begin(), signalOrder_.end(), [next](size_t a, size_t b) {
        return next->signals[a].time < next->signals[b].time;
    });
    activeAtStart_.clear();
    for (const ActivationTrack& t : next->activationTracks) {
        SceneObject* o = t.object.Get();
        // 1 or 0 is the object's own active flag; -1 marks a track with no object, which Revert
        // then leaves alone.
        activeAtStart_.push_back(o ? int8_t(o->ActiveSelf()) : int8_t(-1));
    }
    time_ = 0;
    playing_ = true;
    paused_ = false;
    fresh_ = true;
    ++serial_;
    played.Invoke();
}

void TimelinePlayer::Stop() {
    End(true);
}

void TimelinePlayer::End(bool postPlayback) {
    // Clearing playing_ before anything is switched makes a nested End, say from SetActive
    // disabling this player, return here, so stopped does not run twice for one play.
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    ++serial_;
    TimelineAsset* a = playingAsset_.Get();
    if (postPlayback && a)
        for (size_t i = 0; i < a->activationTracks.size(); ++i) {
            const ActivationTrack& t = a->activationTracks[i];
            SceneObject* o = t.object.Get();
            if (!o) continue;
            switch (t.postPlayback) {
            case PostPlayback::LeaveAsIs:
                break;
            case PostPlayback::Active:
                o->SetActive(true);
                break;
            case PostPlayback::Inactive:
                o->SetActive(false);
                break;
            case PostPlayback::Revert:
                // The size check covers tracks added to the asset since the play started.
                if (i < activeAtStart_.size() && activeAtStart_[i] >= 0)
                    o->SetActive(activeAtStart_[i] != 0);
                break;
            }
        }
    time_ = 0;
    stopped.Invoke();
}

void TimelinePlayer::Pause() {
    if (playing_) paused_ = true;
}

void TimelinePlayer::Resume() {
    paused_ = false;
}

void TimelinePlayer::SetTime(double time) {
    // Clearing fresh_ makes the landing point exclusive: after SetTime(2), a frame to 2.1 skips a
    // signal at 2 but fires one at 2.05.
    time_ = std::clamp(time, 0.0, GetDuration());
    fresh_ = false;
}

double TimelinePlayer::GetDuration() const {
    if (TimelineAsset* a = (playing_ ? playingAsset_ : asset).Get()) return a->Duration();
    return 0;
}

void TimelinePlayer::OnEnable() {
    if (playOnEnable && asset) Play();
}

void TimelinePlayer::OnDisable() {
    // No post-playback states are applied, but stopped still runs if a play was on.
    End(false);
}

void TimelinePlayer::OnLateFrame() {
    if (!playing_ || paused_) return;
    if (const Clock* clock = Service<Clock>()) Advance(clock->ScaledDelta());
}

void TimelinePlayer::Evaluate(double time) {
    TimelineAsset* a = playingAsset_.Get();
    for (size_t i = 0; a && i < a->activationTracks.size(); ++i) {
        const ActivationTrack& t = a->activationTracks[i];
        SceneObject* o = t.object.Get();
        if (!o) continue;
        const bool want = t.ActiveAt(time);
        if (o->ActiveSelf() != want) o->SetActive(want);
    }
}

void TimelinePlayer::FireSignals(double from, double to) {
    TimelineAsset* a = playingAsset_.Get();
    const uint64_t serial = serial_;
    // Only the first range after a start or loop includes its own beginning. Later ones are (from,
    // to], so a signal at 0.1 fires in the frame that reaches 0.1 and not again in the next.
    const bool inclusive = std::exchange(fresh_, false);
    for (size_t i = 0; a && i < signalOrder_.size() && i < a->signals.size(); ++i) {
        const TimelineSignal& s = a->signals[signalOrder_[i]];
        const bool after = inclusive ? s.time >= from : s.time > from;
        if (!after || s.time > to) continue;
        s.events.Invoke();
        if (serial_ != serial) return; // a signal played, stopped or replaced the timeline
    }
}

void TimelinePlayer::Advance(double dt) {
    TimelineAsset* a = playingAsset_.Get();
    if (!a) {
        Log::Error("timeline player \"" + Object().Path() + "\": its asset has been destroyed");
        playing_ = false;
        return;
    }
    const uint64_t serial = serial_;
    const double duration = a->Duration();
    const double from = time_;
    double to = time_ + dt;
    if (to + kEndSlack < duration) {
        time_ = to;
        Evaluate(time_);
        FireSignals(from, to);
        return;
    }
    // The end is reached this frame.
    time_ = duration;
    // A clip that ends exactly at the duration is off here, while one running past a set duration
    // stays on.
    Evaluate(duration);
    FireSignals(from, duration);
    // A signal has ended or replaced this play, so wrapping now would act on the wrong one.
    if (serial_ != serial) return;
    switch (wrapMode) {
    // The play stays on at the end. Later frames come back here, but the range (duration,
    // duration] holds no signal, so nothing fires twice.
    case TimelineWrap::Hold:
        break;
    case TimelineWrap::Loop:
        if (duration > 0) {
            // Carries the overshoot into the next lap: with duration 4, reaching 4.3 goes on from
            // 0.3. The max covers an end accepted through kEndSlack, where the overshoot is
            // slightly negative.
            time_ = std::fmod(std::max(0.0, to - duration), duration);
            fresh_ = true;
            Evaluate(time_);
            FireSignals(0, time_);
            break;
        }
        // A loop of zero length has no lap to wrap into, and fmod by 0 gives NaN, so it ends like
        // None.
        [[fallthrough]];
    case TimelineWrap::None:
        End(true);
        break;
    }
}

} // namespace sneak
