/*
 * Loads small scenes from JSON text and checks what the sequence components hold afterwards. The
 * dialogue tests reach the record inside a DialogueTrigger through DialoguesOf and cover default
 * values, a fully written record and the error paths of bad ones. The last test drives an Animator
 * frame by frame, because the hooks on its state write their bools at different moments and each
 * write is visible only between two particular frames.
 */
#include "game/sequences/Dialogues.hpp"
#include "game/sequences/ActionTrigger.hpp"
#include "game/sequences/DialogueTrigger.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/camera/VirtualCamera.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

// The path must name an object that has a DialogueTrigger, as neither lookup is checked. The
// result refers into the component, so it is valid only while the engine and that component live.
game::Dialogues& DialoguesOf(TestEngine& engine, const char* path) {
    return engine.Find(path)->GetComponent<game::DialogueTrigger>()->dialogues;
}

// "Talk" has no record at all and "Half" has one with a single key. Both must end with the same
// defaults, which shows that a partly written record keeps the creation value of each key it
// leaves out.
TEST(Dialogues, AnEmptyRecordHasItsCreationValues) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Talk", "components": [ { "type": "DialogueTrigger" } ] },
        { "name": "Half", "components": [ { "type": "DialogueTrigger",
            "dialogues": { "FiledOfview": 30 } } ] } ] })")
                    .empty());
    for (const char* path : {"Talk", "Half"}) {
        SCOPED_TRACE(path);
        const game::Dialogues& d = DialoguesOf(engine, path);
        EXPECT_TRUE(d.AtEndDefaultState);
        EXPECT_TRUE(d.dialogue.empty());
        EXPECT_EQ(d.DialogueEndEvent.Size(), 0u);
        EXPECT_FALSE(d.Focus);
        EXPECT_EQ(d.BlendModeStart.style, BlendStyle::EaseInOut);
        EXPECT_FLOAT_EQ(d.BlendModeStart.time, 2);
        EXPECT_EQ(d.BlendModeEnd.style, BlendStyle::EaseInOut);
        EXPECT_FLOAT_EQ(d.BlendModeEnd.time, 2);
    }
    // The one field in which the two differ: 22 is the creation value, 30 comes from the text.
    EXPECT_FLOAT_EQ(DialoguesOf(engine, "Talk").FiledOfview, 22);
    EXPECT_FLOAT_EQ(DialoguesOf(engine, "Half").FiledOfview, 30);
}

TEST(Dialogues, LinesKeepTheirTextActionAndCallbacksInOrder) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Cam", "components": [ { "type": "VirtualCamera" } ] },
        { "name": "Act", "components": [ { "type": "ActionTrigger", "ActionToPerform": "wave" } ] },
        { "name": "Mark", "active": false },
        { "name": "Talk", "components": [ { "type": "DialogueTrigger", "dialogues": {
            "AtEndDefaultState": false, "Focus": "@Cam:VirtualCamera", "FiledOfview": 35,
            "BlendModeStart": { "style": "cut", "time": 0 },
            "BlendModeEnd": { "style": "linear", "time": 1.5 },
            "DialogueEndEvent": [ { "target": "@Mark", "call": "SetActive", "arg": true } ],
            "dialogue": [
              { "sentences": "Who left the door open?" },
              { "sentences": "Not me.", "Actions": "@Act:ActionTrigger",
                "TriggerEvents": [ { "target": "@Mark", "call": "SetActive", "arg": true } ] } ]
          } } ] } ] })")
                    .empty());
    game::Dialogues& d = DialoguesOf(engine, "Talk");
    EXPECT_FALSE(d.AtEndDefaultState);
    // The "@object:component" text has become a pointer to that very component in the loaded
    // scene, not to a copy.
    EXPECT_EQ(d.Focus.Get(), engine.Find("Cam")->GetComponent<VirtualCamera>());
    EXPECT_FLOAT_EQ(d.FiledOfview, 35);
    EXPECT_EQ(d.BlendModeStart.style, BlendStyle::Cut);
    EXPECT_EQ(d.BlendModeEnd.style, BlendStyle::Linear);
    EXPECT_FLOAT_EQ(d.BlendModeEnd.time, 1.5);
    // An assertion, because the lines below index both entries and must not run on a shorter list.
    ASSERT_EQ(d.dialogue.size(), 2u);
    EXPECT_EQ(d.dialogue[0].sentences, "Who left the door open?");
    EXPECT_FALSE(d.dialogue[0].Actions);
    EXPECT_EQ(d.dialogue[0].TriggerEvents.Size(), 0u);
    EXPECT_EQ(d.dialogue[1].sentences, "Not me.");
    ASSERT_TRUE(d.dialogue[1].Actions);
    EXPECT_EQ(d.dialogue[1].Actions->ActionToPerform, "wave");

    // The records only carry their callbacks; run by hand, they reach the scene.
    d.dialogue[1].TriggerEvents.Invoke();
    // "Mark" is loaded inactive, so it can be active here only if the stored call ran with its
    // argument true.
    EXPECT_TRUE(engine.Find("Mark")->ActiveSelf());
}

TEST(Dialogues, BadRecordsAreRejectedWhereTheyStand) {
    struct Case {
        const char* dialogues;
        const char* path;
    };
    // The cases cover a wrong value type, an unknown key and a reference to an object that does
    // not exist, both in the record itself and inside a line. The number after "dialogue" in a
    // path is the index of the line, counted from 0.
    const Case cases[] = {
        {R"({ "FiledOfview": "wide" })", "/objects/0/components/0/dialogues/FiledOfview"},
        {R"({ "Lines": [] })", "/objects/0/components/0/dialogues/Lines"},
        {R"({ "dialogue": [ { "sentences": 3 } ] })",
         "/objects/0/components/0/dialogues/dialogue/0/sentences"},
        {R"({ "dialogue": [ { "text": "hi" } ] })",
         "/objects/0/components/0/dialogues/dialogue/0/text"},
        {R"({ "dialogue": [ { "Actions": "@Nobody:ActionTrigger" } ] })",
         "/objects/0/components/0/dialogues/dialogue/0/Actions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogues);
        TestEngine engine;
        // The wrapper puts the record in the first component of the first object, hence the
        // "/objects/0/components/0/dialogues" at the head of each expected path.
        DataErrors errors =
            engine.LoadText(std::string(R"({ "objects": [ { "name": "Talk", "components": [ )"
                                        R"({ "type": "DialogueTrigger", "dialogues": )") +
                            c.dialogues + " } ] } ] }");
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().path, c.path) << errors.front().Message();
    }
}

// The hook sets its bool on entering, on every update and on leaving its state; with
// the values it is created with it holds "StickToGround" false throughout.
TEST(AnimatorSetBool, SetsItsBoolOnEnterUpdateAndExit) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Plain", "components": [ { "type": "m_AnimatorSetBool" } ] },
        { "name": "Man",
          "components": [
            { "type": "m_AnimatorSetBool", "BoolString": "Grip", "BoolEnterValue": true,
              "BoolUpdate": false, "BoolExitValue": true } ],
          "animator": { "controller": {
            "parameters": { "Attack": false, "Grip": false, "StickToGround": true },
            "states": [
              { "name": "Idle" },
              { "name": "Attacking", "hooks": [ "@Man:m_AnimatorSetBool",
                                                  "@Plain:m_AnimatorSetBool" ] } ],
            "transitions": [
              { "from": "Idle", "to": "Attacking", "when": { "Attack": true } },
              { "from": "Attacking", "to": "Idle", "when": { "Attack": false } } ] } } } ] })")
                    .empty());
    // The animator rests in "Idle", which has no hooks, so both bools still have the values from
    // the text. "StickToGround" starts true so that a later false proves the hook wrote it.
    engine.Frames(2);
    Animator& a = *engine.Find("Man")->GetComponent<Animator>();
    EXPECT_FALSE(a.GetBool("Grip"));
    EXPECT_TRUE(a.GetBool("StickToGround"));

    a.SetBool("Attack", true);
    engine.Frames(1);
    ASSERT_TRUE(a.IsInState("Attacking"));
    // The frame that enters the state runs the enter write but not yet the update write, which
    // would have turned "Grip" false again.
    EXPECT_TRUE(a.GetBool("Grip"));
    EXPECT_FALSE(a.GetBool("StickToGround"));
    // The first full frame inside the state runs the update write, and "Grip" goes from true to
    // false.
    engine.Frames(1);
    EXPECT_FALSE(a.GetBool("Grip"));
    EXPECT_FALSE(a.GetBool("StickToGround"));

    a.SetBool("Attack", false);
    engine.Frames(1);
    ASSERT_TRUE(a.IsInState("Idle"));
    // Leaving writes true, and no update write follows it in the same frame.
    EXPECT_TRUE(a.GetBool("Grip"));
    EXPECT_FALSE(a.GetBool("StickToGround"));
}

} // namespace
} // namespace sneak::test
