/*
 * Turns the animation events of a cut scene into animator flags and sounds. An operation that has
 * a flag sets it before looking up the level controller, so the pose changes even when no
 * controller is live and only the audio part is dropped. The audio sources belong to the
 * controller; this component keeps just the animator found on its first frame.
 */
#include "game/gameplay/CutSceneTask.hpp"

#include "game/core/ComponentHelpers.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

namespace {

// Looked up afresh on each call. A miss is logged under the calling operation's name, and the null
// result tells the caller to skip its audio.
GameManager* LevelController(const char* operation) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) Log::Error(std::string("CutSceneTask.") + operation + ": no live GameManager");
    return gm;
}

// The music source is switched off as a component: the playlist keeps requesting clips
// on it, and a disabled source plays none of them.
void MusicOff(GameManager& gm) {
    if (AudioSource* music = gm.gamePlay_AudioSource.Get()) music->SetEnabled(false);
}

} // namespace

void CutSceneTask::OnFirstFrame() {
    animator = GetComponent<Animator>();
}

void CutSceneTask::MakeEnemySit() {
    if (Animator* a = animator.Get()) a->SetBool("Sit", true);
    if (GameManager* gm = LevelController("MakeEnemySit")) MusicOff(*gm);
}

void CutSceneTask::EnemyCrying() {
    if (Animator* a = animator.Get()) a->SetBool("Cry", true);
    GameManager* gm = LevelController("EnemyCrying");
    if (!gm) return;
    PlayIfSet(gm->crying_AudioSource);
    MusicOff(*gm);
}

void CutSceneTask::EnemyYelling() {
    if (Animator* a = animator.Get()) a->SetBool("Yelling", true);
    GameManager* gm = LevelController("EnemyYelling");
    if (!gm) return;
    MusicOff(*gm);
    PlayIfSet(gm->yelling_AudioSource);
}

void CutSceneTask::PlaySitCryingSound() {
    GameManager* gm = LevelController("PlaySitCryingSound");
    if (!gm) return;
    MusicOff(*gm);
    PlayIfSet(gm->sofa_Screaming_AudioSource);
}

void CutSceneTask::Reflect(TypeBuilder<CutSceneTask>& t) {
    t.Op("MakeEnemySit", &CutSceneTask::MakeEnemySit)
        .Op("EnemyCrying", &CutSceneTask::EnemyCrying)
        .Op("EnemyYelling", &CutSceneTask::EnemyYelling)
        .Op("PlaySitCryingSound", &CutSceneTask::PlaySitCryingSound);
}

} // namespace sneak::game
