/*
 * Checks RichText from two sides: how markup set from code is cut into styled runs, and how far
 * the component passes for a plain Text in scenario scripts and data references. Each case builds
 * its own TestEngine and loads a small scene from inline JSON.
 */
#include "platform/ui/RichText.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// Carries one reference of each kind, so a single scene can show that a Ref<Text> accepts a
// RichText while a Ref<RichText> rejects a Text.
class LabelUser : public Component {
public:
    Ref<Text> label;
    Ref<RichText> rich;
    static void Reflect(TypeBuilder<LabelUser>& t) {
        t.Field("label", &LabelUser::label).Field("rich", &LabelUser::rich);
    }
};

TEST(RichTextTest, MarkupSplitsTheTextIntoStyledRunsAndUnknownTagsStayText) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [ { "name": "L",
        "components": [ { "type": "RichText", "fontSize": 20 } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    RichText* label = engine.Find("L")->GetComponent<RichText>();
    // A style change starts a new run, and a closing tag returns to the style outside it: the
    // space after "coins" is white again, and after </size> the size is back at the component's
    // own 20.
    label->SetText(
        "Get <b>10 <color=#FF0000>coins</color></b> <size=30>now</size> 1 < 2 <x> <color=#zz>");

    const auto& runs = label->Runs();
    // Fatal on a wrong count, because the checks below index up to runs[5].
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "Get ");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "10 ");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "coins");
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].color, (Vec3{1, 0, 0}));
    EXPECT_EQ(runs[3].text, " ");
    EXPECT_EQ(runs[3].color, (Vec3{1, 1, 1}));
    EXPECT_EQ(runs[4].text, "now");
    EXPECT_EQ(runs[4].fontSize, 30);
    EXPECT_EQ(runs[5].text, " 1 < 2 <x> <color=#zz>"); // not tags: shown as written
    EXPECT_EQ(runs[5].fontSize, 20);
    // The plain text is the runs joined in order, so recognised tags vanish and the others stay.
    EXPECT_EQ(label->PlainText(), "Get 10 coins now 1 < 2 <x> <color=#zz>");
}

TEST(RichTextTest, IsALabelToReferencesAndScripts) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "L", "components": [ { "type": "RichText", "text": "<i>3</i>" } ] },
        { "name": "Plain", "components": [ { "type": "Text" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    ScenarioRunner runner(*engine);
    // The script compares the text as set, tags included, not the plain text. It finds the label
    // by its object alone or with the type added.
    EXPECT_TRUE(runner.RunText("expect text @L \"<i>3</i>\"\ncall @L:RichText SetText \"4\"\n"
                               "expect text @L:RichText \"4\"\n",
                               "rich.scn"))
        << runner.LastError();
    // A label reference takes either kind; a rich-text reference only the rich kind.
    Registry::Get().Register<LabelUser>("TestLabelUser");
    // This load names the test type, so registration has to come first. Having exactly one error
    // also proves that "label" took the RichText.
    errors = engine.LoadText(R"({ "objects": [
        { "name": "L", "components": [ { "type": "RichText" } ] },
        { "name": "Plain", "components": [ { "type": "Text" } ] },
        { "name": "User", "components": [ { "type": "TestLabelUser", "label": "@L:RichText",
                                            "rich": "@Plain:Text" } ] } ] })");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/objects/2/components/0/rich");
    EXPECT_EQ(errors[0].reason, "\"@Plain:Text\" is a Text, not a RichText");
}

} // namespace
} // namespace sneak::test
