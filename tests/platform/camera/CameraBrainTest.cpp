/*
 * Drives a scene with several virtual cameras frame by frame and checks which one the brain shows,
 * how the rendering camera moves between them, and what that camera derives from the screen and
 * its layer distances. Tests change activation, enabling or priority on the virtual cameras, run
 * frames so the brain can react, then read the result from the brain and the main camera object. A
 * step is 1/60 s, so frame counts stand for blend times. The last test needs no frames: it loads
 * malformed components and reads the errors.
 */
#include "platform/camera/CameraBrain.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/camera/FreeLookCamera.hpp"
#include "platform/object/World.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

class CameraBrainTest : public ::testing::Test {
protected:
    // The component pointers are looked up once and point into the loaded scene, so a test that
    // uses them must not load another scene first.
    void SetUp() override {
        engine.LoadFixture("cam_brain");
        brain = engine.Find("MainCamera")->GetComponent<CameraBrain>();
        camera = engine.Find("MainCamera")->GetComponent<Camera>();
        player = engine.Find("PlayerCam")->GetComponent<VirtualCamera>();
        focus = engine.Find("FocusCam")->GetComponent<VirtualCamera>();
    }
    Vec3 CameraPosition() { return engine.Find("MainCamera")->Position(); }

    TestEngine engine;
    CameraBrain* brain = nullptr;
    Camera* camera = nullptr;
    VirtualCamera* player = nullptr;
    VirtualCamera* focus = nullptr;
};

TEST_F(CameraBrainTest, BlendsToAHigherPriorityCameraAndBackWhenItGoesDormant) {
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), player);
    EXPECT_FALSE(brain->IsBlending()) << "the first camera is taken at once";
    EXPECT_EQ(CameraPosition(), (Vec3{0, 2, -5}));

    engine.Find("FocusCam")->SetActive(true);
    // The frame that notices the new camera also advances the blend by one step, so this frame
    // counts as 1 of the 60 in the blend.
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), focus);
    EXPECT_TRUE(brain->IsBlending());

    engine.Frames(14); // a quarter of the 1 s blend
    EXPECT_NEAR(brain->BlendProgress(), 0.25f, 0.01f);
    // Ease in and out gives 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. Progress is
    // the raw time share, weight the eased one.
    EXPECT_NEAR(brain->BlendWeight(), 0.15625f, 0.01f) << "ease in and out starts slowly";
    engine.Frames(15); // half way
    EXPECT_NEAR(CameraPosition().x, 5, 0.1f);
    EXPECT_NEAR(camera->fieldOfView, 45, 0.5f);
    // 1 + 14 + 15 + 30 = 60 frames, the whole second, so the pose must now equal the focus
    // camera's exactly and not just come close.
    engine.Frames(30);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraPosition(), (Vec3{10, 2, 0}));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30);
    // The focus camera faces its look-at target.
    Vec3 toPlayer = (Vec3{0, 0, 0} - Vec3{10, 2, 0}).Normalized();
    EXPECT_NEAR(Dot(engine.Find("MainCamera")->Forward(), toPlayer), 1, 1e-4);

    // Released with a new default blend, the brain goes back with that one.
    brain->defaultBlend = BlendDefinition(BlendStyle::Linear, 2);
    engine.Find("FocusCam")->SetActive(false);
    focus->priority = 0;
    // 60 frames are 1 s of the 2 s blend. The style and time come from the default as it stands
    // when the switch happens, so it had to be set before this frame.
    engine.Frames(60);
    EXPECT_EQ(brain->ActiveVirtualCamera(), player);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 0.01f);
    EXPECT_NEAR(CameraPosition().x, 5, 0.1f) << "linear: half the time, half the way";
    // A paused game holds the blend.
    Time::SetTimeScale(0);
    engine.Frames(30);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 0.01f);
    Time::SetTimeScale(1);
    // 60 frames ran before the pause, so 61 more make 121 where 120 fill the 2 s. The spare frame
    // absorbs rounding in the summed frame times.
    engine.Frames(61);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraPosition(), (Vec3{0, 2, -5}));
}

TEST_F(CameraBrainTest, CutsPrioritiesAndTiesChooseTheShownCamera) {
    engine.Frames(1);
    // The cut ignores its time: even with 2 s given, one frame is enough to arrive.
    brain->defaultBlend = BlendDefinition(BlendStyle::Cut, 2);
    engine.Find("FocusCam")->SetActive(true);
    engine.Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CameraPosition(), (Vec3{10, 2, 0}));

    // Raising a live camera's priority makes it the shown one.
    player->priority = 12;
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), player);
    // Among equal priorities the camera that went live last wins.
    focus->priority = 12;
    // Going inactive and active again with no frame between still counts as going live anew, which
    // puts this camera ahead in the tie at 12.
    engine.Find("FocusCam")->SetActive(false);
    engine.Find("FocusCam")->SetActive(true);
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), focus);
    // A disabled camera is not live.
    focus->SetEnabled(false);
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), player);
    // With no live camera at all the rendering camera stays where it is.
    engine.Find("PlayerCam")->SetActive(false);
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(CameraPosition(), (Vec3{0, 2, -5}));
}

TEST_F(CameraBrainTest, FreeLookOrbitsItsTargetByTheHorizontalAxis) {
    // Activated before the first frame, the orbit is the first camera the brain takes, so there is
    // no blend and its position can be checked after one frame.
    engine.Find("Orbit")->SetActive(true);
    auto* orbit = engine.Find("Orbit")->GetComponent<FreeLookCamera>();
    engine.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), orbit);
    Vec3 p = CameraPosition();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 1.5f, 1e-4);
    EXPECT_NEAR(p.z, -4, 1e-4);

    brain->defaultBlend = BlendDefinition(BlendStyle::Cut, 0);
    // The camera sits 4 behind its target along the heading: at 0 degrees that is (0, -4) in x and
    // z, at 90 degrees -4 * (sin 90, cos 90) = (-4, 0).
    orbit->SetHorizontalAxis(90);
    engine.Frames(1);
    p = CameraPosition();
    EXPECT_NEAR(p.x, -4, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    Vec3 toTarget = (Vec3{0, 0, 0} - p).Normalized();
    EXPECT_NEAR(Dot(engine.Find("MainCamera")->Forward(), toTarget), 1, 1e-4);
}

// The ratio is read straight after each size change with no frame between, so it can't depend on a
// per-frame update.
TEST_F(CameraBrainTest, AspectFollowsTheScreenUnlessSet) {
    Application& app = engine->GetApplication();
    app.SetScreenSize({1280, 720});
    EXPECT_NEAR(camera->Aspect(), 16.0f / 9.0f, 1e-5);
    app.SetScreenSize({2340, 1080});
    EXPECT_NEAR(camera->Aspect(), 2340.0f / 1080.0f, 1e-5);
    camera->SetAspect(4.0f / 3.0f);
    EXPECT_NEAR(camera->Aspect(), 4.0f / 3.0f, 1e-6);
    // Resetting goes back to following the current screen, 2340 x 1080, so the override has not
    // frozen an older size.
    camera->ResetAspect();
    EXPECT_NEAR(camera->Aspect(), 2340.0f / 1080.0f, 1e-5);
}

TEST_F(CameraBrainTest, LayerCullDistancesHideFarObjectsOfThatLayerOnly) {
    engine.Frames(1); // the camera stands at (0, 2, -5)
    EXPECT_FLOAT_EQ(camera->CullDistance(11), 35);
    EXPECT_FLOAT_EQ(camera->CullDistance(0), camera->farClipPlane) << "0 means the far plane";
    EXPECT_TRUE(camera->WithinDrawDistance(*engine.Find("Near")));    // 34 away
    EXPECT_FALSE(camera->WithinDrawDistance(*engine.Find("Far")));    // 36 away
    EXPECT_TRUE(camera->WithinDrawDistance(*engine.Find("Distant"))); // 905 away, layer 0
    // The new table replaces the old one whole. Layer 11 falls from 35 to 0, meaning the far
    // plane, so the object 36 away shows again, while layer 0 now stops at 100 and hides the one
    // 905 away.
    LayerDistances d{};
    d[0] = 100;
    camera->SetLayerCullDistances(d);
    EXPECT_FALSE(camera->WithinDrawDistance(*engine.Find("Distant")));
    EXPECT_TRUE(camera->WithinDrawDistance(*engine.Find("Far")));
}

TEST_F(CameraBrainTest, BadBlendsAndDistancesAreDataErrors) {
    // The path is relative to the component, and the reason need only be part of the message, so
    // wording around it may change.
    struct Case {
        const char* component;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {R"({ "type": "CameraBrain", "defaultBlend": { "style": "wobble" } })",
         "/defaultBlend/style", "unknown value \"wobble\""},
        {R"({ "type": "CameraBrain", "defaultBlend": { "style": "custom", "time": 1 } })",
         "/defaultBlend", "a custom blend needs a \"customCurve\""},
        {R"({ "type": "CameraBrain", "defaultBlend": { "time": -1 } })", "/defaultBlend/time",
         "a blend time is not negative"},
        {R"({ "type": "CameraBrain", "defaultBlend": { "time": 1, "curve": [] } })",
         "/defaultBlend/curve", "unknown key \"curve\" in a blend"},
        {R"({ "type": "Camera", "layerCullDistances": { "32": 5 } })", "/layerCullDistances/32",
         "\"32\" is not a layer 0..31"},
        {R"({ "type": "Camera", "layerCullDistances": [1, 2] })", "/layerCullDistances",
         "expected 32 distances, got 2"},
    };
    for (const Case& c : cases) {
        // Each component becomes the only one of the only object, which is why every expected path
        // starts with the same prefix, as in /objects/0/components/0/defaultBlend/time.
        DataErrors errors =
            engine.LoadText(std::string(R"({ "objects": [ { "name": "C", "components": [ )") +
                            c.component + " ] } ] }");
        // Stops the test here when nothing was reported, since the next checks read the first
        // error.
        ASSERT_FALSE(errors.empty()) << c.component;
        EXPECT_EQ(errors[0].path, std::string("/objects/0/components/0") + c.path)
            << errors[0].Message();
        EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].Message();
    }
}

} // namespace
} // namespace sneak::test
