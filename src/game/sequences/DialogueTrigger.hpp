#pragma once

#include "game/sequences/Dialogues.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// Holds a dialogue for the scene; showing it is not part of the game yet.
class DialogueTrigger : public Component {
public:
    Dialogues dialogues;

    void OnFirstFrame() override {}
    void TriggerDialogue() {}

    static void Reflect(TypeBuilder<DialogueTrigger>& t) {
        t.Field("dialogues", &DialogueTrigger::dialogues)
            .Op("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
    }
};

} // namespace sneak::game
