#pragma once

#include <cstdint>
#include <type_traits>
#include <typeindex>

namespace sneak {

class Component;
struct TypeInfo;

// Which per-frame style callbacks a type overrides; the world only walks the
// components that have something to do in a phase.
enum CallbackFlags : uint8_t {
    kCallsFrame = 1,
    kCallsLateFrame = 2,
    kCallsPhysicsStep = 4,
};

// A member pointer to an incomplete class is fine, so this needs no Component header.
template <class T>
constexpr uint8_t CallbackFlagsOf() {
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) f |= kCallsFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>)
        f |= kCallsLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        f |= kCallsPhysicsStep;
    return f;
}

// The registered type of a C++ class (null when it was never registered).
const TypeInfo* FindTypeByCpp(std::type_index index);
template <class T>
const TypeInfo* TypeOf() {
    return FindTypeByCpp(typeid(T));
}

} // namespace sneak
