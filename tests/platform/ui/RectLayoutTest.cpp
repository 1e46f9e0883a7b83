#include "platform/ui/RectLayout.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

TEST(RectLayoutTest, AnchorsPivotAndSizePlaceTheRectInItsParent) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Panel",
          "rect": { "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [-20, -20] },
          "children": [
            { "name": "Fixed", "rect": { "anchorMin": [1, 0], "anchorMax": [1, 0],
                                         "pivot": [1, 0], "position": [-5, 5], "size": [50, 30] } },
            { "name": "Bare", "children": [
              { "name": "Stretch", "rect": { "anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                             "size": [0, 40] } } ] } ] },
        { "name": "Centered", "rect": { "position": [10, -10] } } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    const Vec2 screen{800, 600};
    struct Case {
        const char* path;
        ScreenRect want;
    };
    const Case cases[] = {
        // Left half of the screen, 10 px in from every edge.
        {"Panel", {{10, 10}, {390, 590}}},
        // Bottom-right corner of the panel, pivot at its own bottom right.
        {"Panel/Fixed", {{335, 15}, {385, 45}}},
        // An object without a rect in between: the panel is still the parent.
        {"Panel/Bare/Stretch", {{10, 280}, {390, 320}}},
        // Defaults: a 100 × 100 box centred on the screen, moved by its position.
        {"Centered", {{360, 240}, {460, 340}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScreenRect r = engine.Find(c.path)->GetComponent<RectLayout>()->Rect(screen);
        EXPECT_EQ(r.min, c.want.min);
        EXPECT_EQ(r.max, c.want.max);
    }
}

TEST(RectLayoutTest, BadRectDataNamesTheField) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "P", "rect": { "size": [1, 2, 3] } } ] })");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/objects/0/rect/size");
    EXPECT_EQ(errors[0].reason, "expected a list of two numbers, got a list of 3");
}

} // namespace
} // namespace sneak::test
