/*
 * Reads activation tracks and signals from JSON, prints them in short form, and works out when a
 * track is on and how long an asset lasts. Each loader fills a local value and moves it out only
 * after Finish accepts the record, so a refused load leaves the caller's value untouched.
 */
#include "platform/timeline/TimelineAsset.hpp"

#include "platform/reflect/DataRecord.hpp"

#include <algorithm>

namespace sneak {

bool ActivationTrack::ActiveAt(double time) const {
    // Clips are half-open: with [0, 2] and [2, 4], time 2 falls in the second alone and time 4 in
    // neither. One match is enough, so clips may overlap or come unsorted.
    for (const Clip& c : clips)
        if (time >= c.start && time < c.end) return true;
    return false;
}

bool FieldTraits<ActivationTrack>::Load(ActivationTrack& out, const nlohmann::json& j,
                                        LoadContext& ctx) {
    DataRecord r(j, ctx, "an activation track");
    ActivationTrack t;
    if (r.Read("object", t.object, true) && !t.object && j.is_object()) {
        auto s = ctx.Push("object");
        ctx.Fail("an activation track needs an object");
    }
    r.Read("postPlayback", t.postPlayback);
    if (const auto* clips = r.Take("clips", true)) {
        auto s = ctx.Push("clips");
        if (!clips->is_array()) {
            ctx.Fail("expected a list of [start, end] clips");
        } else {
            for (size_t i = 0; i < clips->size(); ++i) {
                auto c = ctx.Push(i);
                const auto& k = (*clips)[i];
                // A bad clip is reported under its index and skipped, so the ones after it are
                // still checked.
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                    ctx.Fail("expected a clip [start, end] in seconds");
                    continue;
                }
                ActivationTrack::Clip clip{k[0].get<double>(), k[1].get<double>()};
                // [0, 0.5] passes; [2, 2] is refused because a half-open clip of no length could
                // never be active.
                if (clip.start < 0 || clip.end <= clip.start) {
                    ctx.Fail("a clip starts at 0 or later and ends after it starts");
                    continue;
                }
                t.clips.push_back(clip);
            }
        }
    }
    if (!r.Finish()) return false;
    out = std::move(t);
    return true;
}

void FieldTraits<ActivationTrack>::Format(const ActivationTrack& v, std::string& out) {
    detail::FormatObject(v.object.Get(), out);
    out += " in " + std::to_string(v.clips.size()) + " clips";
}

bool FieldTraits<TimelineSignal>::Load(TimelineSignal& out, const nlohmann::json& j,
                                       LoadContext& ctx) {
    DataRecord r(j, ctx, "a signal");
    TimelineSignal s;
    if (r.Read("time", s.time, true) && s.time < 0) {
        auto k = ctx.Push("time");
        ctx.Fail("a signal's time is not negative");
    }
    r.Read("events", s.events, true);
    if (!r.Finish()) return false;
    out = std::move(s);
    return true;
}

void FieldTraits<TimelineSignal>::Format(const TimelineSignal& v, std::string& out) {
    out += FormatFloat(v.time) + " s: ";
    FieldTraits<CallbackList>::Format(v.events, out);
}

double TimelineAsset::Duration() const {
    // A set duration wins over longer clips: 4 with a clip ending at 6 gives 4. At 0 or less it
    // counts as unset, and the latest clip end or signal decides; an empty asset gives 0.
    if (duration > 0) return duration;
    double last = 0;
    for (const ActivationTrack& t : activationTracks)
        for (const ActivationTrack::Clip& c : t.clips)
            last = std::max(last, c.end);
    for (const TimelineSignal& s : signals)
        last = std::max(last, s.time);
    return last;
}

} // namespace sneak
