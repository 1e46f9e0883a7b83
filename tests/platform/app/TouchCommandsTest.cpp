/*
 * Plays scripted touches and checks what a component sees of them in each frame. A script line
 * changes the touches in Input, "frames 1" runs a frame, and the reader component notes the id,
 * phase and delta of the touches present. The notes are compared with the expected sequence at the
 * end, while expect-touch lines check the same state from inside the script.
 */
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/input/Input.hpp"
#include "platform/reflect/Registry.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sneak::test {
namespace {

// Writes down, every frame, what it reads of the touches: "id:phase:dx,dy" per touch.
class TouchReader : public Component {
public:
    // One entry is added per OnFrame, with "-" for a frame without touches, so the index of an
    // entry is the number of its frame.
    std::vector<std::string> frames;
    void OnFrame() override {
        Input& in = Engine::Get().GetInput();
        std::string line;
        for (int i = 0; i < in.TouchCount(); ++i) {
            Touch t = in.TouchAt(i);
            std::string phase;
            FieldTraits<TouchPhase>::Format(t.phase, phase);
            line += (line.empty() ? "" : " ") + std::to_string(t.id) + ":" + phase + ":" +
                    FormatFloat(t.delta.x) + "," + FormatFloat(t.delta.y);
        }
        frames.push_back(line.empty() ? "-" : line);
    }
    // The reader has no field that scene data could set.
    static void Reflect(TypeBuilder<TouchReader>&) {}
};

class TouchCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The type has to be registered before the load, because the scene asks for it by this
        // name.
        Registry::Get().Register<TouchReader>("TestTouchReader");
        DataErrors errors = engine.LoadText(R"({ "objects": [
            { "name": "Reader", "components": [ { "type": "TestTouchReader" } ] } ] })");
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
        reader = engine.Find("Reader")->GetComponent<TouchReader>();
        // The frame run above has already left an entry; clearing it makes entry 0 the first frame
        // of the script.
        reader->frames.clear();
    }
    TestEngine engine;
    // Points at the component in the loaded scene, so it is good only as long as the Reader object
    // exists.
    TouchReader* reader = nullptr;
};

TEST_F(TouchCommandsTest, ScriptedTouchesReachComponentsWithDevicePhases) {
    ScenarioRunner runner(*engine);
    ASSERT_TRUE(runner.RunText(R"(
touch begin 0 100 100
touch begin 1 300 100
frames 1
expect-touch 0 began 100 100
touch move 0 90 100
touch move 1 310 104
frames 1
expect-touch 1 moved 310 104
frames 1
expect-touch 0 stationary
touch end 0
touch cancel 1
frames 1
expect-touch 0 ended
expect-touch 1 canceled
frames 1
expect-touch 0 none
)",
                               "touch.scn"))
        << runner.LastError();
    // Deltas are the movement since the frame before: 100 to 90 gives -10,0, and 300,100 to
    // 310,104 gives 10,4. A touch without a move turns stationary, and an ended or canceled one is
    // seen for one more frame before it is gone.
    EXPECT_EQ(reader->frames,
              (std::vector<std::string>{"0:began:0,0 1:began:0,0", "0:moved:-10,0 1:moved:10,4",
                                        "0:stationary:0,0 1:stationary:0,0",
                                        "0:ended:0,0 1:canceled:0,0", "-"}));
}

TEST_F(TouchCommandsTest, BadTouchLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* want;
    };
    // The cases share one engine. The refused "touch begin 1 1 up" must leave no finger down, or
    // the later line expecting touch 1 would not get "none".
    const Case cases[] = {
        {"touch move 3 1 1", "t.scn:1: touch 3 is not down"},
        {"touch begin x 1 1", "t.scn:1: touch begin: the finger id is a whole number, got \"x\""},
        {"touch begin 1 1 up", "t.scn:1: touch begin: X and Y are numbers, got \"1\" \"up\""},
        {"touch wiggle 1",
         "t.scn:1: usage: touch begin ID X Y | touch move ID X Y | touch end ID | touch cancel ID"},
        {"touch end 1 5 5",
         "t.scn:1: usage: touch begin ID X Y | touch move ID X Y | touch end ID | touch cancel ID"},
        {"expect-touch 1 flying",
         "t.scn:1: unknown touch phase \"flying\" (began|moved|stationary|ended|canceled|none)"},
        {"expect-touch 1 began", "t.scn:1: expected touch 1 \"began\", got \"none\""},
        {"expect-cursor locked", "t.scn:1: expected cursor \"locked\", got \"none\""},
        {"expect-cursor hidden", "t.scn:1: usage: expect-cursor none|locked|confined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScenarioRunner runner(*engine);
        EXPECT_FALSE(runner.RunText(std::string(c.line) + "\n", "t.scn"));
        EXPECT_EQ(runner.LastError(), c.want);
    }
}

} // namespace
} // namespace sneak::test
