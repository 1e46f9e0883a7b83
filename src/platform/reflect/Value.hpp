#pragma once

#include "platform/time/Handle.hpp"

#include <string>
#include <variant>

namespace sneak {

class SceneObject;
class Component;

// The argument of an operation called by name.
enum class ArgKind { None, Bool, Int, Float, String, Object, Component };

const char* ArgKindName(ArgKind kind);

using Value =
    std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>, Ref<Component>>;

} // namespace sneak
