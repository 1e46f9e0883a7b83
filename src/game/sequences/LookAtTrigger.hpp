#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>
#include <vector>

namespace sneak::game {

// Turns its lookers toward the collider that entered, then fires its callbacks.
class LookAtTrigger : public Component {
public:
    std::vector<std::string> TriggerTags{"Player"};
    std::vector<Ref<SceneObject>> Looker;
    CallbackList OnTriggerEnterEvent;
    CallbackList OnTriggerExitEvent;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerLeave(Collider& other) override;
    void LookAt(SceneObject* t, SceneObject* looker);

    static void Reflect(TypeBuilder<LookAtTrigger>& t);
};

} // namespace sneak::game
