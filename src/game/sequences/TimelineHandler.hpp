#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// The player's timeline companion; the timeline manager tells it when a cut scene
// plays, and it has nothing to do about it yet.
class TimelineHandler : public Component {
public:
    void Init() {}
    void IsTimeLine(bool) {}

    static void Reflect(TypeBuilder<TimelineHandler>& t) {
        t.Op("Init", &TimelineHandler::Init).Op("IsTimeLine", &TimelineHandler::IsTimeLine);
    }
};

} // namespace sneak::game
