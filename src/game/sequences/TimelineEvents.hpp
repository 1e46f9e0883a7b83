#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A timeline switches this object on at its start and off at its end; the two lists
// fire at those moments.
class TimelineEvents : public Component {
public:
    bool SkipAble = false;
    CallbackList OnTimelineStart;
    CallbackList OnTimelineEnd;

    void OnEnable() override { OnTimelineStart.Invoke(); }
    void OnDisable() override { OnTimelineEnd.Invoke(); }

    static void Reflect(TypeBuilder<TimelineEvents>& t) {
        t.Field("SkipAble", &TimelineEvents::SkipAble)
            .Field("OnTimelineStart", &TimelineEvents::OnTimelineStart)
            .Field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd);
    }
};

} // namespace sneak::game
