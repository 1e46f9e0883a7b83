#pragma once

#include "platform/math/Vec2.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <array>

namespace sneak {

// What a finger did in the frame: put down, moved, held still, lifted, or taken away by
// the system (the touch is over without a lift, e.g. a call came in).
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

template <>
struct EnumNames<TouchPhase> {
    static constexpr std::array names = {"began", "moved", "stationary", "ended", "canceled"};
};

// One finger on the screen in this frame. Positions in pixels, origin bottom left,
// y up; `delta` is the movement since the previous frame.
struct Touch {
    int id = -1;
    Vec2 position;
    Vec2 delta;
    TouchPhase phase = TouchPhase::Canceled;
};

} // namespace sneak
