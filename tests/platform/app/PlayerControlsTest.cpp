/*
 * Feeds keys and mouse counts into the engine's input, runs frames, and reads the result from the
 * player's yaw, pitch and position or from the text a button writes. The input takes effect only
 * once a frame has run with controls enabled, so the tests load a scene, enable controls, set
 * input, run frames and then look. Settings and key bindings are changed on the live controls and
 * count from the next frame. The last two tests cover how an action finds the button that answers
 * it, both at load and while buttons are shown and hidden.
 */
#include "platform/app/PlayerControls.hpp"

#include "platform/log/Log.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "support/TestEngine.hpp"

#include <cmath>

namespace sneak {
namespace {

// Turns the player by `counts` mouse counts spread over one second at `fps`.
float YawAfter(int fps, float counts, float sensitivity) {
    test::TestEngine e;
    e.LoadFixture("phys_body");
    e->EnableControls(true);
    e->Controls().settings.mouseSensitivity = sensitivity;
    // The starting yaw is read after two frames, so whatever the first frames do to the body is
    // not counted as mouse turning.
    e.Frames(2);
    auto* body = e.Find("Player")->GetComponent<BodyController>();
    float start = body->Yaw();
    float fed = 0;
    // The loop runs from 1 through fps so that the last floor gives exactly `counts`. With 300
    // counts at 30 fps that is 10 a frame; at 144 fps the share is 2.08, so frames feed 2 and
    // every twelfth feeds 3, and the sum is still 300.
    for (int f = 1; f <= fps; ++f) {
        // Devices report whole counts: whatever is left over waits for the next frame.
        float due = std::floor(counts * float(f) / float(fps)) - fed;
        e->GetInput().AddMouseDelta({due, 0});
        fed += due;
        e->RunFrame(1.0 / fps);
    }
    // A last frame without new counts takes in any turn still waiting to be applied.
    e->RunFrame(1.0 / fps);
    // The remainder lies within -180 to 180, so a yaw that wraps at 360 does no harm, but the turn
    // asked for must stay below half a circle.
    return std::remainder(body->Yaw() - start, 360.0f);
}

TEST(PlayerControls, MouseLookTurnsByCountsWhateverTheFrameRate) {
    for (float sensitivity : {0.1f, 0.35f}) {
        float at30 = YawAfter(30, 300, sensitivity);
        float at144 = YawAfter(144, 300, sensitivity);
        EXPECT_NEAR(at30, 300 * sensitivity, 0.01f) << sensitivity;
        EXPECT_NEAR(at144, at30, 0.01f) << sensitivity;
    }
}

TEST(PlayerControls, InvertYFlipsPitchAndKeysMoveTheBody) {
    test::TestEngine e;
    e.LoadFixture("phys_body");
    e->EnableControls(true);
    e.Frames(30); // settle on the floor
    auto* body = e.Find("Player")->GetComponent<BodyController>();
    e->GetInput().AddMouseDelta({0, -20}); // mouse down: look down
    e.Frames(1);
    float down = body->Pitch();
    EXPECT_GT(down, 0);
    // The same delta now turns the other way by the same amount, so the pitch returns to 0, where
    // it started.
    e->Controls().settings.invertY = true;
    e->GetInput().AddMouseDelta({0, -20});
    e.Frames(1);
    EXPECT_NEAR(body->Pitch(), 0, 0.01f);

    // Only the pitch has changed so far, so forward still points along +z and walking can be
    // measured on that axis alone.
    Vec3 before = e.Find("Player")->Position();
    e->GetInput().SetKey(Key::W, true);
    e.Advance(0.5);
    e->GetInput().SetKey(Key::W, false);
    EXPECT_GT(e.Find("Player")->Position().z - before.z, 1.0f);
}

TEST(PlayerControls, MovementKeysAreBindings) {
    test::TestEngine e;
    e.LoadFixture("phys_body");
    e->EnableControls(true);
    // The array holds one key per action, indexed by the action's value, so this replaces W and
    // does not add a second key.
    e->Controls().settings.bindings[size_t(ControlAction::MoveForward)] = Key::I;
    e.Frames(30);
    Vec3 before = e.Find("Player")->Position();
    e->GetInput().SetKey(Key::W, true); // no longer forward
    e.Advance(0.3);
    EXPECT_NEAR(e.Find("Player")->Position().z, before.z, 0.05f);
    e->GetInput().SetKey(Key::W, false);
    e->GetInput().SetKey(Key::I, true);
    e.Advance(0.5);
    EXPECT_GT(e.Find("Player")->Position().z - before.z, 1.0f);
}

// With no mouse the arrows look, at the stick's speed, and walk nobody; an arrow bound
// to an action does only that.
TEST(PlayerControls, ArrowsLookAsAStickDoesUnlessBound) {
    test::TestEngine e;
    e.LoadFixture("phys_body");
    e->EnableControls(true);
    e.Frames(30);
    auto* body = e.Find("Player")->GetComponent<BodyController>();
    Vec3 before = e.Find("Player")->Position();
    float yaw = body->Yaw();
    e->GetInput().SetKey(Key::Right, true);
    e.Advance(0.5);
    e->GetInput().SetKey(Key::Right, false);
    // One frame after the release takes in the last of the turn before the yaw is read.
    e.Frames(1);
    float turned = std::remainder(body->Yaw() - yaw, 360.0f);
    // Half of 120 is 60, and the tolerance of 3 degrees equals 25 ms of turning, which leaves room
    // for when the press and the release are noticed.
    EXPECT_NEAR(turned, 60, 3) << "half a second at 120 degrees a second";
    EXPECT_NEAR((e.Find("Player")->Position() - before).Length(), 0, 0.05f);

    e->GetInput().SetKey(Key::Up, true);
    e.Advance(0.25);
    e->GetInput().SetKey(Key::Up, false);
    e.Frames(1);
    // Negative pitch is up. A quarter second at the same 120 degrees a second would give 30, so 20
    // leaves a margin.
    EXPECT_LT(body->Pitch(), -20) << "up looks up";

    e->Controls().settings.bindings[size_t(ControlAction::MoveForward)] = Key::Up;
    float pitch = body->Pitch();
    before = e.Find("Player")->Position();
    e->GetInput().SetKey(Key::Up, true);
    e.Advance(0.5);
    e->GetInput().SetKey(Key::Up, false);
    e.Frames(1);
    EXPECT_NEAR(body->Pitch(), pitch, 0.01f);
    // The body has turned about 60 degrees by now, so forward is no longer along z and the whole
    // distance is measured.
    EXPECT_GT((e.Find("Player")->Position() - before).Length(), 1.0f);
}

// Each button writes its own text, which shows who answered the key. "PickUp" has a tempting name
// and "Zq" a tempting label, yet only the "action" field ties a button to a key.
TEST(PlayerControls, KeysPressTheButtonThatDeclaresTheirActionWhateverItsName) {
    test::TestEngine e;
    ASSERT_TRUE(e.LoadText(R"({ "objects": [
        { "name": "Status", "components": [ { "type": "Text" } ] },
        { "name": "PickUp", "components": [ { "type": "Button", "onClick": [
            { "target": "@Status:Text", "call": "SetText", "arg": "by name" } ] } ] },
        { "name": "Grab", "components": [ { "type": "Button", "action": "pick-up", "onClick": [
            { "target": "@Status:Text", "call": "SetText", "arg": "picked" } ] } ] },
        { "name": "Zq", "components": [ { "type": "Button", "label": "DoorButton",
            "action": "door", "interactable": false, "onClick": [
            { "target": "@Status:Text", "call": "SetText", "arg": "door" } ] } ] } ] })")
                    .empty());
    e->EnableControls(true);
    auto text = [&] { return e.Find("Status")->GetComponent<Text>()->text; };
    e->GetInput().SetKey(Key::R, true); // the door button is not interactable
    e.Frames(1);
    EXPECT_EQ(text(), "");
    e->GetInput().SetKey(Key::E, true);
    e.Frames(1);
    EXPECT_EQ(text(), "picked"); // the button named "PickUp" answers no key
    // A button that is not interactable is still found as the one for its action; it just does not
    // respond to the key.
    EXPECT_EQ(PlayerControls::FindButton(e->GetWorld(), ControlAction::Door)->Object().Name(),
              "Zq");
    // An action that no button declares gives null, so a caller has to check.
    EXPECT_EQ(PlayerControls::FindButton(e->GetWorld(), ControlAction::Drop), nullptr);

    // The index follows the buttons as they hide and come back.
    e.Find("Grab")->SetActive(false);
    EXPECT_EQ(PlayerControls::FindButton(e->GetWorld(), ControlAction::PickUp), nullptr);
    e.Find("Grab")->SetActive(true);
    EXPECT_EQ(PlayerControls::FindButton(e->GetWorld(), ControlAction::PickUp),
              e.Find("Grab")->GetComponent<Button>());
}

TEST(PlayerControls, ActionsAreCheckedAtLoadAndASecondLiveButtonIsLogged) {
    test::TestEngine e;
    DataErrors errors = e.LoadText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "Button", "action": "pause", "onClick": [] } ] },
        { "name": "B", "components": [ { "type": "Button", "action": "pause", "onClick": [] } ] },
        { "name": "C", "components": [ { "type": "Button", "action": "dance", "onClick": [] } ] } ] })");
    std::string all;
    // The messages are joined so that the checks depend on neither their order nor their number.
    for (const DataError& d : errors)
        all += d.Message() + "\n";
    // The later button gets the error, and the message names the earlier one that holds the
    // action.
    EXPECT_NE(all.find("@B:Button.action: \"pause\" is already answered by \"A\""),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("@C:Button.action: no action \"dance\""), std::string::npos) << all;

    // A hidden second one passes the load; shown, it is an error in the log, not a crash.
    ASSERT_TRUE(e.LoadText(R"({ "objects": [
        { "name": "Status", "components": [ { "type": "Text" } ] },
        { "name": "A", "components": [ { "type": "Button", "action": "pause", "onClick": [
            { "target": "@Status:Text", "call": "SetText", "arg": "a" } ] } ] },
        { "name": "B", "active": false, "components": [ { "type": "Button", "action": "pause",
            "onClick": [ { "target": "@Status:Text", "call": "SetText", "arg": "b" } ] } ] } ] })")
                    .empty());
    // The capture is emptied just before B is shown, so the error found below must come from
    // SetActive itself; no frame runs in between. The console is off because the error is
    // expected.
    Log::SetConsole(false);
    Log::ClearCaptured();
    e.Find("B")->SetActive(true);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "two live buttons answer \"pause\": \"A\" and \"B\""));
    e->EnableControls(true);
    e->GetInput().SetKey(Key::Escape, true);
    e.Frames(1);
    // With both buttons live the text ends as "b", so the one shown last has the final word.
    EXPECT_EQ(e.Find("Status")->GetComponent<Text>()->text, "b");
}

} // namespace
} // namespace sneak
