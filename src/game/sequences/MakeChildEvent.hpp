#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>
#include <vector>

namespace sneak::game {

// Carries a collider along as its child while it stands in the volume.
class MakeChildEvent : public Component {
public:
    std::vector<std::string> TriggerTags{"Player"};
    CallbackList OnTriggerEnterEvent;
    CallbackList OnTriggerExitEvent;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerLeave(Collider& other) override;

    static void Reflect(TypeBuilder<MakeChildEvent>& t);
};

} // namespace sneak::game
