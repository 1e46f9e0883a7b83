/*
 * Feeds scene texts in JSON to a test engine and checks what the loader makes of them. A table of
 * broken texts drives one parameterised test: each must be refused with an error that names the
 * inline file, the JSON pointer of the fault and a piece of the reason, and must leave the scene
 * empty. Two plain tests then load a good scene and follow its references and callbacks, and check
 * that registering twice does not double an error.
 */
#include "support/TestEngine.hpp"

#include "game/GameTypes.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// Offers the kinds of field the scene texts set: an int, a float, a reference to an object, one to
// a component and a callback list. Ping is there for its signature: it takes no argument, so a
// call with "arg": 3 must be refused.
class Holder : public Component {
public:
    int count = 0;
    float speed = 0;
    Ref<SceneObject> target;
    Ref<Text> label;
    CallbackList onDone;
    void Ping() {}
    static void Reflect(TypeBuilder<Holder>& t) {
        t.Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("target", &Holder::target)
            .Field("label", &Holder::label)
            .Field("onDone", &Holder::onDone);
        t.Op("Ping", &Holder::Ping);
    }
};

struct BrokenCase {
    const char* what;
    const char* json;
    const char* path;   // JSON pointer the error must name
    const char* reason; // a piece of the reason
};

class SceneDataErrorTest : public ::testing::TestWithParam<BrokenCase> {
protected:
    // Runs again before each case, so the same type is registered under the same name many times
    // in one process; the tests rely on that being accepted.
    void SetUp() override { Registry::Get().Register<Holder>("TestHolder"); }
};

TEST_P(SceneDataErrorTest, IsRejectedWithFileAndPath) {
    TestEngine engine;
    const BrokenCase& c = GetParam();
    DataErrors errors = engine.LoadText(c.json);
    ASSERT_FALSE(errors.empty()) << c.what << " was accepted";
    bool found = false;
    // A broken text may yield several errors, so one match is enough, but path, reason and file
    // must all agree in the same error.
    for (const DataError& e : errors)
        if (e.path == c.path && e.reason.find(c.reason) != std::string::npos &&
            e.file.find("sneak_inline_") != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << c.what << ": got " << errors[0].Message();
    // The engine is new for each case, so zero roots means that even the valid objects of a broken
    // text, such as the first A in "duplicate root", were not kept.
    EXPECT_EQ(engine->GetWorld().ActiveScene().roots.size(), 0u) << "a broken scene never loads";
}

// Paths count list positions from 0, and inside a key '~' is written ~0 and '/' is written ~1, so
// the key a/b~c becomes a~1b~0c. The syntax error has an empty path, which points at the whole
// text, and gives its place by line instead. Reasons match as substrings, so rewording a loader
// message can mean changing a row here.
const BrokenCase kBroken[] = {
    {"syntax error", "{ \"objects\": [ { \"name\": \"A\", } ] }", "", "line 1"},
    {"no objects list", "{ \"things\": [] }", "/things", "unknown key"},
    {"nameless object", R"({ "objects": [ { "tag": "x" } ] })", "/objects/0", "name"},
    {"unknown type", R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
     "/objects/0/components/0/type", "unknown component type \"Nope\""},
    {"unknown field",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder", "cuont": 1 } ] } ] })",
     "/objects/0/components/0/cuont", "no field \"cuont\""},
    {"wrong value type",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder", "count": "3" } ] } ] })",
     "/objects/0/components/0/count", "expected an int"},
    {"unknown reference",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder", "target": "@B/C" } ] } ] })",
     "/objects/0/components/0/target", "names no object"},
    {"reference to a missing component",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder", "label": "@A" } ] } ] })",
     "/objects/0/components/0/label", "has no Text"},
    {"unknown operation",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder",
        "onDone": [ { "target": "@A:TestHolder", "call": "Pong" } ] } ] } ] })",
     "/objects/0/components/0/onDone/0", "no operation \"Pong\""},
    {"operation with a wrong argument",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder",
        "onDone": [ { "target": "@A:TestHolder", "call": "Ping", "arg": 3 } ] } ] } ] })",
     "/objects/0/components/0/onDone/0", "takes nothing"},
    {"duplicate sibling",
     R"({ "objects": [ { "name": "A", "children": [ { "name": "B" }, { "name": "B" } ] } ] })",
     "/objects/0/children/1", "duplicate name \"B\""},
    {"duplicate root", R"({ "objects": [ { "name": "A" }, { "name": "A" } ] })", "/objects/1",
     "duplicate root"},
    {"unknown prefab", R"({ "objects": [ { "name": "A", "prefab": "nothing_here" } ] })",
     "/objects/0/prefab", "unknown prefab"},
    {"prefab as a path",
     R"({ "objects": [ { "name": "A", "prefab": "../scenes/Splash.scene" } ] })",
     "/objects/0/prefab", "only letters"},
    {"layer out of range", R"({ "objects": [ { "name": "A", "layer": 32 } ] })", "/objects/0/layer",
     "out of range"},
    {"unknown object key", R"({ "objects": [ { "name": "A", "colour": 1 } ] })",
     "/objects/0/colour", "unknown object key"},
    {"unknown object key holding '/' and '~'", R"({ "objects": [ { "name": "A", "a/b~c": 1 } ] })",
     "/objects/0/a~1b~0c", "unknown object key"},
    {"unknown field holding '/' and '~'",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder", "x~/y": 1 } ] } ] })",
     "/objects/0/components/0/x~0~1y", "no field \"x~/y\""},
    {"enabled not a bool",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "TestHolder", "enabled": 1 } ] } ] })",
     "/objects/0/components/0/enabled", "expected a bool"},
    {"bad transform", R"({ "objects": [ { "name": "A", "transform": { "position": [1, 2] } } ] })",
     "/objects/0/transform/position", "three numbers"},
};

INSTANTIATE_TEST_SUITE_P(Broken, SceneDataErrorTest, ::testing::ValuesIn(kBroken));

TEST(SceneDataTest, ReferencesAndCallbacksResolve) {
    Registry::Get().Register<Holder>("TestHolder");
    TestEngine engine;
    // A refers to B/C before B is listed, so a reference cannot be resolved while its own object
    // is being read. "@B/C" names the object, "@B/C:Text" a component on it. The float speed
    // accepts the whole number 1.
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "TestHolder", "count": 3, "speed": 1,
            "target": "@B/C", "label": "@B/C:Text",
            "onDone": [ { "target": "@B/C", "call": "SetActive", "arg": false },
                        { "target": "@B/C:Text", "call": "SetText", "arg": "done" } ] } ] },
        { "name": "B", "children": [ { "name": "C", "components": [ { "type": "Text" } ] } ] },
        { "name": "Off", "components": [ { "type": "TestHolder", "enabled": false } ] } ] })");
    // The message is evaluated only when the check fails, so errors[0] is not touched while the
    // list is empty.
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    auto* h = engine.Find("A")->GetComponent<Holder>();
    EXPECT_EQ(h->count, 3);
    EXPECT_EQ(h->target.Get(), engine.Find("B/C"));
    // One call switches C off and the other sets the text on that same object; both must take
    // effect.
    h->onDone.Invoke();
    EXPECT_FALSE(engine.Find("B/C")->ActiveSelf());
    EXPECT_EQ(h->label->text, "done");
    auto* off = engine.Find("Off")->GetComponent<Holder>();
    EXPECT_FALSE(off->Enabled()) << "a component may start switched off";
    EXPECT_FALSE(off->IsActiveAndEnabled());
}

// Start-up registration may run more than once (every test engine does it): a check
// added again replaces itself, so a fault is still reported once.
TEST(SceneDataTest, RegisteringTwiceRunsEachCheckOnce) {
    TestEngine engine;
    const size_t checks = SceneManager::ValidatorNames().size();
    game::RegisterAll();
    EXPECT_EQ(SceneManager::ValidatorNames().size(), checks);
    DataErrors errors = engine.LoadText(R"({ "objects": [ { "name": "Ball",
        "collider": { "shape": "sphere", "radius": 0 } } ] })");
    // Radius 0 breaks one rule, so a check that was held twice would report it twice and make this
    // 2.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].Message().find("a sphere needs a radius above 0"), std::string::npos)
        << errors[0].Message();
}

} // namespace
} // namespace sneak::test
