#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>
#include <vector>

namespace sneak {

// What an activation track leaves its object as when the player stops.
enum class PostPlayback : uint8_t { LeaveAsIs, Active, Inactive, Revert };

template <>
struct EnumNames<PostPlayback> {
    static constexpr std::array names = {"leaveAsIs", "active", "inactive", "revert"};
};

// An object that is active exactly while the time lies in one of its clips
// [start, end); inactive elsewhere while the timeline plays.
struct ActivationTrack {
    struct Clip {
        double start = 0;
        double end = 0;
    };
    Ref<SceneObject> object;
    std::vector<Clip> clips;
    PostPlayback postPlayback = PostPlayback::LeaveAsIs;

    bool ActiveAt(double time) const;
};

// Calls made when play passes `time`.
struct TimelineSignal {
    double time = 0;
    CallbackList events;
};

template <>
struct FieldTraits<ActivationTrack> {
    static const char* Kind() { return "activation track"; }
    static bool Load(ActivationTrack& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const ActivationTrack& v, std::string& out);
};

template <>
struct FieldTraits<TimelineSignal> {
    static const char* Kind() { return "signal"; }
    static bool Load(TimelineSignal& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const TimelineSignal& v, std::string& out);
};

// A recorded sequence, kept on a scene object of its own for timeline players to play:
//   { "type": "TimelineAsset", "duration": 4,
//     "activationTracks": [ { "object": "@Cutscene/Cam", "clips": [[0, 4]],
//                             "postPlayback": "inactive" } ],
//     "signals": [ { "time": 1.5, "events": [ { "target": "@UI:Hud", "call": "Show" } ] } ] }
// Without a duration the asset lasts until its last clip or signal; with one, what lies
// beyond it never plays.
class TimelineAsset : public Component {
public:
    double duration = 0;
    std::vector<ActivationTrack> activationTracks;
    std::vector<TimelineSignal> signals;

    // The set duration, else the end of the last clip or signal.
    double Duration() const;

    static void Reflect(TypeBuilder<TimelineAsset>& t) {
        t.Field("duration", &TimelineAsset::duration)
            .Field("activationTracks", &TimelineAsset::activationTracks)
            .Field("signals", &TimelineAsset::signals);
    }
};

} // namespace sneak
