/*
 * Drives the asynchronous scene load from a small component that lives in the scene being
 * replaced. A test loads the scene text, calls Go to start the routine, then steps frames and
 * watches the label, the log and the active scene. The loader object itself is the marker: finding
 * "L" means that the old scene is still there.
 */
#include "game/core/AsyncSceneLoad.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <set>

namespace sneak::test {
namespace {

using game::AsyncLoadOptions;

class Loader : public Component {
public:
    Ref<SceneObject> panel;
    Ref<Text> label;
    std::string scene = "MainMenu";
    float preWait = 0;
    bool logs = true;
    // The options are filled from the fields at the call, so a test can still change the scene
    // name or the wait after loading the data.
    void Go() {
        AsyncLoadOptions o;
        o.loadingPanel = panel;
        o.progressLabel = label;
        o.preWait = preWait;
        o.logLines = logs;
        StartRoutine(game::LoadSceneAsync(*this, scene, o));
    }
    static void Reflect(TypeBuilder<Loader>& t) {
        t.Field("panel", &Loader::panel)
            .Field("label", &Loader::label)
            .Field("scene", &Loader::scene);
        t.Field("preWait", &Loader::preWait).Field("logs", &Loader::logs);
        t.Op("Go", &Loader::Go);
    }
};

// The panel starts inactive, so seeing it active proves that the routine switched it on. The scene
// name is left out and stays at the default, "MainMenu".
constexpr const char* kScene = R"({ "objects": [
    { "name": "L", "components": [ { "type": "TestLoader", "panel": "@Panel",
                                     "label": "@Panel/Label:Text", "preWait": 0.5 } ] },
    { "name": "Panel", "active": false,
      "children": [ { "name": "Label", "components": [ { "type": "Text" } ] } ] } ] })";

TEST(AsyncSceneLoadTest, ProgressLabelShowsIntermediateValuesAndOldSceneGoes) {
    // The type must be registered before LoadText, because the scene data names it.
    Registry::Get().Register<Loader>("TestLoader");
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(kScene).empty());
    Ref<Text> label = engine.Find("Panel/Label")->GetComponent<Text>();
    engine.Find("L")->GetComponent<Loader>()->Go();
    EXPECT_TRUE(engine.Find("Panel")->ActiveSelf()) << "the panel shows first";

    engine.Advance(0.4);
    EXPECT_FALSE(Log::Contains(LogLevel::Warning, "Load Async Scene")) << "still in the pre-wait";
    EXPECT_EQ(label->text, "");

    std::vector<std::string> labels;
    // Sixty frames bound the wait, so a load that never ends fails the test instead of hanging it.
    // Repeats of the same text are stored once.
    for (int frame = 0; frame < 60 && label; ++frame) {
        engine.Frames(1);
        // The frame just run may have replaced the scene and taken the label with it, so the
        // reference is tested again before its text is read.
        if (!label) break;
        if (labels.empty() || labels.back() != label->text) labels.push_back(label->text);
    }
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Load Async Scene"));
    // The routine belongs to the old scene: it can only log this if it saw the load done
    // before its scene was replaced.
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Load Async Scene Completed"));
    ASSERT_GE(labels.size(), 3u);
    bool intermediate = false;
    // The label can still be empty in the first samples, so the empty test must come before
    // back().
    for (const std::string& l : labels)
        intermediate |= l != "0 %" && l != "100 %" && !l.empty() && l.back() == '%';
    EXPECT_TRUE(intermediate) << "the label shows values between 0 and 100";
    EXPECT_EQ(engine->Scenes().ActiveName(), "MainMenu");
    EXPECT_EQ(engine.Find("L"), nullptr) << "the old scene is gone after the load";
}

TEST(AsyncSceneLoadTest, WaitsScaledTimeForThePreWait) {
    Registry::Get().Register<Loader>("TestLoader");
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(kScene).empty());
    Time::SetTimeScale(0);
    engine.Find("L")->GetComponent<Loader>()->Go();
    engine.Advance(3);
    EXPECT_NE(engine.Find("L"), nullptr) << "a pre-wait at time scale 0 never ends";
    Time::SetTimeScale(1);
    // One second covers the 0.5 s wait and leaves the other half for the load.
    engine.Advance(1);
    EXPECT_EQ(engine->Scenes().ActiveName(), "MainMenu");
}

TEST(AsyncSceneLoadTest, UnknownSceneFailsWithoutLeavingTheScene) {
    Registry::Get().Register<Loader>("TestLoader");
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(kScene).empty());
    auto* loader = engine.Find("L")->GetComponent<Loader>();
    loader->scene = "Nowhere";
    // Without a wait, the failure shows within the five frames below.
    loader->preWait = 0;
    loader->Go();
    engine.Frames(5);
    EXPECT_NE(engine.Find("L"), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "scene \"Nowhere\" is not in the scene list"));
}

TEST(AsyncSceneLoadTest, ProgressLabelText) {
    // Progress is scaled so that 0.9 reads as full: 0.3 / 0.9 gives 33 %. Values outside the range
    // are clamped, so 1 gives 100 % rather than 111 %, and -1 gives 0 %.
    struct Case {
        float progress;
        const char* text;
    } cases[] = {{0, "0 %"},      {0.3f, "33 %"}, {0.45f, "50 %"},
                 {0.9f, "100 %"}, {1, "100 %"},   {-1, "0 %"}};
    for (const Case& c : cases)
        EXPECT_EQ(game::ProgressLabelText(c.progress), c.text) << c.progress;
}

} // namespace
} // namespace sneak::test
