/*
 * Holds dialogue data and teaches the reflection layer to load and print it. Loading a dialogue
 * reads its own fields, and its list of lines relies on the traits for a single line. A failed
 * field makes the whole load report failure, but the remaining fields are still read.
 */
#pragma once

#include "platform/camera/BlendDefinition.hpp"
#include "platform/camera/VirtualCamera.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/reflect/DataRecord.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <string>
#include <vector>

namespace sneak::game {

class ActionTrigger;

// One line of a dialogue with its action and callbacks. Carried for the scene data;
// nothing plays dialogues yet.
struct Dialogue {
    std::string sentences;
    Ref<ActionTrigger> Actions;
    CallbackList TriggerEvents;
};

// The lines of a dialogue and the camera that films it.
struct Dialogues {
    bool AtEndDefaultState = true;
    std::vector<Dialogue> dialogue;
    CallbackList DialogueEndEvent;
    Ref<VirtualCamera> Focus;
    float FiledOfview = 22;
    BlendDefinition BlendModeStart{BlendStyle::EaseInOut, 2};
    BlendDefinition BlendModeEnd{BlendStyle::EaseInOut, 2};
};

} // namespace sneak::game

namespace sneak {

template <>
struct FieldTraits<game::Dialogue> {
    static const char* Kind() { return "dialogue line"; }
    // Only declared here, since this header knows ActionTrigger by name alone.
    static bool Load(game::Dialogue& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const game::Dialogue& v, std::string& out) { out += v.sentences; }
};

// Must follow the traits for a single line, which have to be declared before anything uses them
// for the list.
template <>
struct FieldTraits<game::Dialogues> {
    static const char* Kind() { return "dialogue"; }
    static bool Load(game::Dialogues& out, const nlohmann::json& j, LoadContext& ctx) {
        DataRecord r(j, ctx, "a dialogue");
        bool ok = r.Read("AtEndDefaultState", out.AtEndDefaultState);
        // Read stands before && so that it runs even when ok is already false; the other order
        // would skip later fields after the first failure.
        ok = r.Read("dialogue", out.dialogue) && ok;
        ok = r.Read("DialogueEndEvent", out.DialogueEndEvent) && ok;
        ok = r.Read("Focus", out.Focus) && ok;
        ok = r.Read("FiledOfview", out.FiledOfview) && ok;
        ok = r.Read("BlendModeStart", out.BlendModeStart) && ok;
        ok = r.Read("BlendModeEnd", out.BlendModeEnd) && ok;
        return r.Finish() && ok;
    }
    static void Format(const game::Dialogues& v, std::string& out) {
        // Prints just the count, so a dialogue of three lines shows as "3 lines".
        out += std::to_string(v.dialogue.size()) + " lines";
    }
};

} // namespace sneak
