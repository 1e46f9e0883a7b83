#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// The three seconds count from the object's own first frame, so an effect switched on
// late lives its full time.
TEST(AutoDestroyTest, RemovesItsObjectThreeSecondsAfterItsFirstFrame) {
    TestEngine engine;
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Early", "components": [ { "type": "AutoDestroy" } ] },
        { "name": "Late", "active": false, "components": [ { "type": "AutoDestroy" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    engine.Frames(1);
    engine.Advance(1.0);
    engine.Find("Late")->SetActive(true);
    engine.Advance(1.9);
    EXPECT_NE(engine.Find("Early"), nullptr) << "2.9 s after its first frame";
    engine.Advance(0.2);
    EXPECT_EQ(engine.Find("Early"), nullptr);
    EXPECT_NE(engine.Find("Late"), nullptr) << "2.1 s after its first frame";
    engine.Advance(1.0);
    EXPECT_EQ(engine.Find("Late"), nullptr);
}

} // namespace
} // namespace sneak::test
