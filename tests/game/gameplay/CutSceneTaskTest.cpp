/*
 * Calls four cut scene hooks on a small scene and checks that the music stops, that the right
 * reaction sound plays and that the right animator bool is set. One parameterized test takes a
 * table row with a hook pointer and the expected results, then runs it on a fresh engine for each
 * of two owners. The audio sources are fields of GameManager, so the test registers that object as
 * the shared instance before it calls a hook.
 */
#include "game/gameplay/CutSceneTask.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

using game::CutSceneTask;
using game::GameManager;

// The "@path:Type" strings wire GameManager's fields to the sources under Audio. BareOwner carries
// a CutSceneTask but no Animator, so every hook also runs where there is no bool to set.
constexpr const char* kCutScene = R"({ "objects": [
  { "name": "Audio", "children": [
      { "name": "Music", "components": [ { "type": "AudioSource", "clip": "clip:music_a" } ] },
      { "name": "Crying", "components": [ { "type": "AudioSource", "clip": "clip:crying" } ] },
      { "name": "Yelling", "components": [ { "type": "AudioSource", "clip": "clip:yelling" } ] },
      { "name": "Sofa", "components": [ { "type": "AudioSource", "clip": "clip:sofa_screaming" } ] } ] },
  { "name": "GameManager", "active": false, "components": [
      { "type": "GameManager", "gamePlay_AudioSource": "@Audio/Music:AudioSource",
        "crying_AudioSource": "@Audio/Crying:AudioSource",
        "yelling_AudioSource": "@Audio/Yelling:AudioSource",
        "sofa_Screaming_AudioSource": "@Audio/Sofa:AudioSource" } ] },
  { "name": "Owner", "components": [
      { "type": "Animator", "controller": {
          "parameters": { "Sit": false, "Cry": false, "Yelling": false },
          "states": [ { "name": "Idle" } ] } },
      { "type": "CutSceneTask" } ] },
  { "name": "BareOwner", "components": [ { "type": "CutSceneTask" } ] }
] })";

// Each hook switches the music source off, may set one bool of the owner's animator
// and may play one reaction sound.
struct HookCase {
    const char* what;
    void (CutSceneTask::*hook)();
    const char* parameter; // null: none
    const char* sound;     // under Audio/; null: none
};
void PrintTo(const HookCase& c, std::ostream* os) {
    *os << c.what;
}

class CutSceneTaskTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(CutSceneTaskTest, SilencesTheMusicAndPlaysItsReaction) {
    const HookCase& c = GetParam();
    for (const char* ownerPath : {"Owner", "BareOwner"}) {
        TestEngine engine;
        DataErrors errors = engine.LoadText(kCutScene);
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
        // The GameManager object is inactive in this scene, so the test fills the static instance
        // by hand.
        GameManager::instance = engine.Find("GameManager")->GetComponent<GameManager>();
        auto* music = engine.Find("Audio/Music")->GetComponent<AudioSource>();
        // The music has to be playing beforehand, or the two checks on it below could pass with a
        // hook that does nothing.
        music->Play();

        SceneObject* owner = engine.Find(ownerPath);
        (owner->GetComponent<CutSceneTask>()->*c.hook)();

        EXPECT_FALSE(music->Enabled()) << c.what << " on " << ownerPath;
        EXPECT_FALSE(music->IsPlaying()) << c.what << " on " << ownerPath;
        for (const char* sound : {"Crying", "Yelling", "Sofa"}) {
            // The null test comes first because building a std::string from a null pointer is
            // undefined. In the "cry" row this is true for Crying only; in the "sit" row it is
            // false for all three.
            const bool want = c.sound && std::string(c.sound) == sound;
            EXPECT_EQ(engine.Find(std::string("Audio/") + sound)
                          ->GetComponent<AudioSource>()
                          ->IsPlaying(),
                      want)
                << c.what << " on " << ownerPath << ": " << sound;
        }
        // Only Owner gets past this test. The "sofa scream" row names no parameter, so all three
        // bools must still be false there.
        if (auto* anim = owner->GetComponent<Animator>()) {
            for (const char* p : {"Sit", "Cry", "Yelling"}) {
                EXPECT_EQ(anim->GetBool(p), c.parameter && std::string(c.parameter) == p)
                    << c.what << ": " << p;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, CutSceneTaskTest,
    ::testing::Values(HookCase{"sit", &CutSceneTask::MakeEnemySit, "Sit", nullptr},
                      HookCase{"cry", &CutSceneTask::EnemyCrying, "Cry", "Crying"},
                      HookCase{"yell", &CutSceneTask::EnemyYelling, "Yelling", "Yelling"},
                      HookCase{"sofa scream", &CutSceneTask::PlaySitCryingSound, nullptr, "Sofa"}));

} // namespace
} // namespace sneak::test
