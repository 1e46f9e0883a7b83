#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// Removes its object three seconds after the object's first frame.
class AutoDestroy : public Component {
public:
    static constexpr float kLifetime = 3.0f;

    void OnFirstFrame() override;

    static void Reflect(TypeBuilder<AutoDestroy>& t);
};

} // namespace sneak::game
