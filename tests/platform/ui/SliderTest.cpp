/*
 * Exercises the slider's rules: rounding and clamping, refusal of unusable ranges, notification of
 * listeners, the onValueChanged list in scene data, and pointer input. Cases that drive a slider
 * from code get it from MakeSlider, which also records each notification in told; the others load
 * a scene of their own into the same engine member. Bad ranges and values are looked up in the
 * log, while faulty list entries come back from the load as DataErrors.
 */
#include "platform/ui/Slider.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Ui.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sneak::test {
namespace {

// Googletest builds a new fixture object for each case, so told starts empty and no scene carries
// over from one case to the next.
class SliderTest : public ::testing::Test {
protected:
    // Returns a slider resting at min. The listener is added last, so the changes made while
    // setting up never reach told.
    Slider* MakeSlider(float min, float max, bool whole) {
        DataErrors errors = engine.LoadText(R"({ "objects": [ { "name": "S",
            "components": [ { "type": "Slider" } ] } ] })");
        EXPECT_TRUE(errors.empty());
        Slider* s = engine.Find("S")->GetComponent<Slider>();
        s->SetRange(min, max);
        s->SetWholeNumbers(whole);
        s->SetValueQuietly(min);
        s->onValueChanged.AddListener([this](float v) { told.push_back(v); });
        return s;
    }

    TestEngine engine;
    std::vector<float> told;
};

TEST_F(SliderTest, WholeNumbersRoundEveryValueAndTellOnlyRealChanges) {
    Slider* s = MakeSlider(0, 10, true);
    struct Case {
        float set, want;
    };
    // Each row starts from the value the row before it left, so the order counts. From 0 the
    // slider goes to 3, 4, 0 (−2 clamped) and 10 (12 clamped); then 9.9 rounds to the 10 it
    // already holds and told stays empty, and 0.49 takes it back to 0.
    const Case cases[] = {{3.4f, 3}, {3.5f, 4}, {-2, 0}, {12, 10}, {9.9f, 10}, {0.49f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        told.clear();
        // Read before the set, since it decides whether a notification is due.
        float before = s->Value();
        s->SetValue(c.set);
        EXPECT_EQ(s->Value(), c.want);
        // A set that lands on the value the slider already has tells nobody.
        EXPECT_EQ(told, before == c.want ? std::vector<float>{} : std::vector<float>{c.want});
    }

    told.clear();
    // A quiet set still rounds, 7.2 to 7, and skips only the listeners.
    s->SetValueQuietly(7.2f);
    EXPECT_EQ(s->Value(), 7);
    EXPECT_TRUE(told.empty());

    // Without whole numbers the same slider keeps fractions.
    s->SetWholeNumbers(false);
    s->SetValue(2.25f);
    EXPECT_FLOAT_EQ(s->Value(), 2.25f);
    // The position within the range: (2.25 − 0) / (10 − 0) = 0.225.
    EXPECT_FLOAT_EQ(s->NormalizedValue(), 0.225f);
}

TEST_F(SliderTest, ARangeThatCannotHoldTheValueIsRefused) {
    Slider* s = MakeSlider(0, 1, true);
    s->SetRange(0.2f, 0.8f); // no whole number inside
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "Slider @S: range 0.2..0.8 holds no whole number, kept 0..1"));
    // A refused range is dropped as a whole; neither of its bounds is taken over.
    EXPECT_EQ(s->MinValue(), 0);
    EXPECT_EQ(s->MaxValue(), 1);
    s->SetRange(5, 1);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Slider @S: range 5..1 runs backwards, kept 0..1"));
    // NaN compares false with both bounds, so a clamp cannot be relied on to catch it; the slider
    // has to refuse it explicitly.
    s->SetValue(NAN);
    EXPECT_EQ(s->Value(), 0);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Slider @S: value is not a number, left at 0"));

    // Narrowing the range moves the value inside it and says so.
    s->SetValue(1);
    told.clear();
    // Whole numbers go off first, because with them on the value could not rest at 0.5, the new
    // upper bound. The single entry in told below also shows that this switch notifies nobody.
    s->SetWholeNumbers(false);
    s->SetRange(0, 0.5f);
    EXPECT_FLOAT_EQ(s->Value(), 0.5f);
    EXPECT_EQ(told, std::vector<float>{0.5f});
}

TEST_F(SliderTest, DataRangeFaultsAreReportedAtCreation) {
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Back", "components": [ { "type": "Slider", "minValue": 3, "maxValue": 1, "value": 2 } ] },
        { "name": "Out", "components": [ { "type": "Slider", "minValue": 0, "maxValue": 4,
                                           "wholeNumbers": true, "value": 2.6 } ] } ] })");
    // A backwards range does not fail the load; it is logged and replaced. No earlier range exists
    // to keep at creation, so the fallback is 0..1, unlike in SetRange.
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Slider @Back: range 3..1 runs backwards, using 0..1"));
    // The starting 2 is clamped to the fallback range, not to the 3..1 in the data.
    EXPECT_EQ(engine.Find("Back")->GetComponent<Slider>()->Value(), 1);
    // A starting value is brought into shape like any later one.
    EXPECT_EQ(engine.Find("Out")->GetComponent<Slider>()->Value(), 3);
}

TEST_F(SliderTest, ValueChangedListPassesTheValueToFloatOperations) {
    engine.LoadFixture("ui_menu");
    engine.Frames(1);
    Slider* volume = engine.Find("Menu/Volume")->GetComponent<Slider>();
    CanvasGroup* fade = engine.Find("Fade")->GetComponent<CanvasGroup>();
    Text* status = engine.Find("Status")->GetComponent<Text>();
    // Slider and fade both start at 1, so the zeros below come from the SetValue call.
    EXPECT_EQ(volume->Value(), 1);
    EXPECT_FLOAT_EQ(fade->alpha, 1);

    volume->SetValue(0.2f); // whole numbers: 0
    EXPECT_EQ(volume->Value(), 0);
    EXPECT_EQ(status->text, "volume"); // an entry with its own argument keeps it
    EXPECT_FLOAT_EQ(fade->alpha, 0);   // the float entry got the value
    // The argument is the entry's index in the list: entry 1 is handed the slider's value, entry 0
    // is not.
    EXPECT_TRUE(engine.Find("Menu/Volume")->GetComponent<Slider>()->onValueChanged.PassesValue(1));
    EXPECT_FALSE(engine.Find("Menu/Volume")->GetComponent<Slider>()->onValueChanged.PassesValue(0));
}

TEST_F(SliderTest, ValueChangedListFaultsNameTheEntry) {
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "T", "components": [ { "type": "Text" } ] },
        { "name": "S", "components": [ { "type": "Slider", "onValueChanged": [
            { "target": "@T:Text", "call": "SetText", "arg": "ok" },
            { "target": "@T:Text", "call": "SetText" },
            { "target": "@T:Text", "call": "Wobble" } ] } ] } ] })");
    // Entry 0 is valid, and checking goes on past the fault in entry 1, so a single load reports
    // both faults in list order.
    ASSERT_EQ(errors.size(), 2u);
    // SetText takes a string, so an entry without an argument cannot take the value.
    EXPECT_EQ(errors[0].path, "/objects/1/components/0/onValueChanged/1");
    EXPECT_EQ(errors[1].path, "/objects/1/components/0/onValueChanged/2");
    EXPECT_EQ(errors[1].reason, "type Text has no operation \"Wobble\"");
}

TEST_F(SliderTest, PointerMovesOnlyAnInteractiveSlider) {
    engine.LoadFixture("ui_menu");
    engine.Frames(1);
    Slider* volume = engine.Find("Menu/Volume")->GetComponent<Slider>();
    const Vec2 screen{1280, 720};
    // The slider spans x 440..840 at y 520; three quarters along is 3 of 0..4.
    EXPECT_TRUE(Ui::PointerClick(engine->GetWorld(), {740, 520}, screen));
    EXPECT_EQ(volume->Value(), 3);

    // Both attempts below aim at the left end, which would give 0. The value staying at 3 shows
    // that the click on the screen and the direct call are each refused.
    volume->interactable = false;
    EXPECT_FALSE(Ui::PointerClick(engine->GetWorld(), {440, 520}, screen));
    EXPECT_FALSE(volume->SetValueFromPointer(0));
    EXPECT_EQ(volume->Value(), 3);
    volume->SetValue(4); // code may always set it
    EXPECT_EQ(volume->Value(), 4);
}

} // namespace
} // namespace sneak::test
