#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/CallbackList.hpp"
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
