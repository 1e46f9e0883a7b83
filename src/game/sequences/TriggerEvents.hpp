#pragma once

#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>
#include <vector>

namespace sneak::game {

class ConditionalTriggerEvents;

// How many entries of a tag list equal `tag`: the trigger components run their steps
// once per matching entry.
int MatchingTags(const std::vector<std::string>& tags, const std::string& tag);

// Fires callbacks when a collider with one of its tags enters or leaves the volume.
class TriggerEvents : public Component {
public:
    std::vector<std::string> TriggerTags{"Player"};
    CallbackList OnTriggerEnterEvent;
    CallbackList OnTriggerExitEvent;
    Ref<ConditionalTriggerEvents> OnEnterConditionalEvents;
    Ref<ConditionalTriggerEvents> OnExitConditionalEvents;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerLeave(Collider& other) override;

    void AddOnEnterConditionalEvent(ConditionalTriggerEvents* events);
    void AddOnExitConditionalEvent(ConditionalTriggerEvents* events);
    void RemoveOnEnterConditionalEvent();
    void RemoveOnExitConditionalEvent();

    static void Reflect(TypeBuilder<TriggerEvents>& t);
};

} // namespace sneak::game
