#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

// Phase of finger `id` after the last latch, "none" once it is gone.
std::string PhaseOf(const Input& in, int id) {
    const Touch* t = in.FindTouch(id);
    if (!t) return "none";
    std::string s;
    FieldTraits<TouchPhase>::Format(t->phase, s);
    return s;
}

TEST(InputTest, TouchPhasesAdvanceFrameByFrameLikeADevice) {
    Input in;
    std::string error;
    ASSERT_TRUE(in.BeginTouch(7, {100, 100}, error));
    EXPECT_EQ(in.TouchCount(), 0); // nothing shows before the frame latches it
    in.Latch();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(PhaseOf(in, 7), "began");
    EXPECT_EQ(in.TouchAt(0).position, (Vec2{100, 100}));

    in.Latch();
    EXPECT_EQ(PhaseOf(in, 7), "stationary");
    EXPECT_EQ(in.TouchAt(0).delta, (Vec2{}));

    // Two moves before one frame: one move, the delta is their sum.
    ASSERT_TRUE(in.MoveTouch(7, {110, 100}, error));
    ASSERT_TRUE(in.MoveTouch(7, {115, 90}, error));
    in.Latch();
    EXPECT_EQ(PhaseOf(in, 7), "moved");
    EXPECT_EQ(in.TouchAt(0).delta, (Vec2{15, -10}));
    EXPECT_EQ(in.TouchAt(0).position, (Vec2{115, 90}));

    in.Latch();
    EXPECT_EQ(PhaseOf(in, 7), "stationary");
    EXPECT_EQ(in.TouchAt(0).delta, (Vec2{}));

    ASSERT_TRUE(in.EndTouch(7, error));
    in.Latch();
    EXPECT_EQ(PhaseOf(in, 7), "ended");
    EXPECT_EQ(in.TouchAt(0).position, (Vec2{115, 90}));
    in.Latch();
    EXPECT_EQ(PhaseOf(in, 7), "none");
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTest, AFingerDownAndUpBetweenTwoFramesStillShowsEveryPhase) {
    Input in;
    std::string error;
    // A tap, and a canceled drag, both faster than a frame.
    ASSERT_TRUE(in.BeginTouch(1, {10, 10}, error));
    ASSERT_TRUE(in.EndTouch(1, error));
    ASSERT_TRUE(in.BeginTouch(2, {50, 50}, error));
    ASSERT_TRUE(in.MoveTouch(2, {60, 50}, error));
    ASSERT_TRUE(in.CancelTouch(2, error));
    // The same finger id again right away: a new touch, after the old one is seen gone.
    ASSERT_TRUE(in.BeginTouch(1, {30, 30}, error));

    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i) {
        in.Latch();
        frames.push_back(PhaseOf(in, 1) + "/" + PhaseOf(in, 2));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"began/began", "ended/canceled", "began/none",
                                                "stationary/none"}));
    EXPECT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.TouchAt(0).position, (Vec2{30, 30}));
}

TEST(InputTest, TouchEventsThatNoDeviceCouldSendAreRefused) {
    Input in;
    std::string error;
    ASSERT_TRUE(in.BeginTouch(1, {0, 0}, error));
    struct Case {
        const char* name;
        std::function<bool(std::string&)> feed;
        std::string want;
    };
    const Case cases[] = {
        {"second begin",
         [&](std::string& e) {
             return in.BeginTouch(1, {5, 5}, e);
         },
         "touch 1 is already down"},
        {"move of a finger that is not down",
         [&](std::string& e) {
             return in.MoveTouch(2, {5, 5}, e);
         },
         "touch 2 is not down"},
        {"end of a finger that is not down", [&](std::string& e) { return in.EndTouch(3, e); },
         "touch 3 is not down"},
        {"position not finite",
         [&](std::string& e) {
             return in.MoveTouch(1, {NAN, 0}, e);
         },
         "touch 1: position is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string e;
        EXPECT_FALSE(c.feed(e));
        EXPECT_EQ(e, c.want);
    }
    // None of them changed what the frame sees.
    in.Latch();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.TouchAt(0).position, (Vec2{0, 0}));
    EXPECT_EQ(PhaseOf(in, 1), "began");

    for (int id = 2; id <= Input::kMaxTouches; ++id)
        ASSERT_TRUE(in.BeginTouch(id, {0, 0}, error)) << error;
    EXPECT_FALSE(in.BeginTouch(99, {0, 0}, error));
    EXPECT_EQ(error, "touch 99: 10 fingers are down already");
    in.Latch();
    EXPECT_EQ(in.TouchCount(), Input::kMaxTouches);

    // Reading past the end is logged and harmless.
    Log::SetConsole(false);
    Log::ClearCaptured();
    Touch none = in.TouchAt(Input::kMaxTouches);
    EXPECT_EQ(none.id, -1);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "touch 10 asked for, but 10 touches are down"));
}

TEST(InputTest, KeysAndButtonsReportEdgesOnceAndQuickTapsAreNotLost) {
    Input in;
    in.SetKey(Key::E, true);
    in.Latch();
    EXPECT_TRUE(in.KeyHeld(Key::E));
    EXPECT_TRUE(in.KeyPressed(Key::E));
    in.Latch();
    EXPECT_TRUE(in.KeyHeld(Key::E));
    EXPECT_FALSE(in.KeyPressed(Key::E));
    in.SetKey(Key::E, false);
    in.Latch();
    EXPECT_FALSE(in.KeyHeld(Key::E));
    EXPECT_TRUE(in.KeyReleased(Key::E));

    // Down and up between two frames: pressed and released in the same frame.
    in.SetMouseButton(MouseButton::Left, true);
    in.SetMouseButton(MouseButton::Left, false);
    in.Latch();
    EXPECT_TRUE(in.MousePressed(MouseButton::Left));
    EXPECT_TRUE(in.MouseReleased(MouseButton::Left));
    EXPECT_FALSE(in.MouseHeld(MouseButton::Left));
    in.Latch();
    EXPECT_FALSE(in.MousePressed(MouseButton::Left));

    // Motion adds up until the frame takes it, then starts again from nothing.
    in.AddMouseDelta({3, 1});
    in.AddMouseDelta({2, -4});
    in.SetMousePosition({400, 300});
    in.Latch();
    EXPECT_EQ(in.MouseDelta(), (Vec2{5, -3}));
    EXPECT_EQ(in.MousePosition(), (Vec2{400, 300}));
    in.Latch();
    EXPECT_EQ(in.MouseDelta(), (Vec2{}));
    EXPECT_EQ(in.MousePosition(), (Vec2{400, 300}));

    // Focus lost: everything held lets go, fingers are canceled.
    std::string error;
    in.SetKey(Key::W, true);
    ASSERT_TRUE(in.BeginTouch(4, {1, 1}, error));
    in.Latch();
    in.ReleaseAll();
    in.Latch();
    EXPECT_TRUE(in.KeyReleased(Key::W));
    EXPECT_FALSE(in.KeyHeld(Key::W));
    EXPECT_EQ(PhaseOf(in, 4), "canceled");
}

class FakeSource : public InputSource {
public:
    void Poll(Input& input) override {
        ++polls;
        input.AddMouseDelta({1, 0});
    }
    void ApplyCursor(CursorLockMode mode, bool visible) override {
        applied.push_back(std::string(EnumNames<CursorLockMode>::names[size_t(mode)]) +
                          (visible ? "+shown" : "+hidden"));
    }
    int polls = 0;
    std::vector<std::string> applied;
};

TEST(InputTest, SourceIsPolledAtEveryLatchAndToldOnlyOfCursorChanges) {
    Input in;
    FakeSource source;
    in.SetSource(&source);
    in.Latch();
    EXPECT_EQ(source.polls, 1);
    EXPECT_EQ(in.MouseDelta(), (Vec2{1, 0}));
    EXPECT_EQ(source.applied, std::vector<std::string>{"none+shown"}); // its starting state

    in.SetCursorLock(CursorLockMode::Locked);
    in.SetCursorVisible(false);
    in.Latch();
    // Set every frame to the same value, as a menu does: no further calls.
    in.SetCursorLock(CursorLockMode::Locked);
    in.Latch();
    in.SetCursorLock(CursorLockMode::None);
    in.SetCursorVisible(true);
    in.Latch();
    EXPECT_EQ(source.polls, 4);
    EXPECT_EQ(source.applied,
              (std::vector<std::string>{"none+shown", "locked+hidden", "none+shown"}));
}

} // namespace
} // namespace sneak::test
