/*
 * Drives the screens of a level: it switches panels on and off, freezes and resumes game time,
 * records unlocked levels and starts scene loads. Most entry points take effect at once, and those
 * that need a delay or a load hand the rest to a routine. The store carries the selected and
 * unlocked level numbers from one scene to the next. A missing ad service or jingle is logged and
 * does not hold up the screen change.
 */
#include "game/gameplay/UIManager.hpp"

#include "game/ads/MonetisationScript.hpp"
#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {

// Selected levels are numbered from 0, so the last one is one below the count.
constexpr int kLastLevel = kPrankLevelCount - 1;

void RequestInterstitial(const char* operation) {
    if (MonetisationScript* ads = MonetisationScript::instance.Get())
        ads->ShowInterstitial();
    else
        Log::Error(std::string("UIManager.") + operation +
                   ": no live MonetisationScript; no interstitial");
}

// The level music stops and the jingle of the outcome plays.
void EndMusic(Ref<AudioSource> GameManager::*jingle, const char* operation) {
    // The jingle arrives as a pointer to member, so winning and losing share this code and the
    // source is looked up only once a live manager is known. Missing music is passed over
    // silently; a missing jingle is logged.
    GameManager* gm = GameManager::instance.Get();
    if (!gm) {
        Log::Error(std::string("UIManager.") + operation + ": no live GameManager; no jingle");
        return;
    }
    if (AudioSource* music = gm->gamePlay_AudioSource.Get()) music->Stop();
    if (AudioSource* source = (gm->*jingle).Get())
        source->Play();
    else
        Log::Error(std::string("UIManager.") + operation +
                   ": the GameManager has no jingle source");
}

} // namespace

void UIManager::OnFirstFrame() {
    ClaimInstance();
}

void UIManager::LevelComplete() {
    Store* stored = Service<Store>();
    // Without a store the method ends here, before any dialogue or jingle.
    if (!stored) return;
    Store& store = *stored;
    const int selected = store.GetInt(Keys::SelectedLevelNumber);
    const int unlocked = store.GetInt(Keys::TotalUnlockedLevels);
    // Only winning the last unlocked level opens the next one.
    if (selected <= kLastLevel - 1 && selected + 1 == unlocked)
        store.SetInt(Keys::TotalUnlockedLevels, unlocked + 1);
    // Next adds one to the selected level without a bound of its own, so on the last level its
    // button is disabled.
    if (selected == kLastLevel) {
        if (Button* next = nextButton.Get())
            next->SetInteractable(false);
        else
            Log::Error("UIManager.LevelComplete: nextButton is not set");
    }
    SetActiveIfSet(playerControls, false);
    SetActiveIfSet(wonDialogue, true);
    EndMusic(&GameManager::complete_AudioSource, "LevelComplete");
}

void UIManager::LevelFail() {
    RequestInterstitial("LevelFail");
    SetActiveIfSet(playerControls, false);
    SetActiveIfSet(failDialogue, true);
    EndMusic(&GameManager::fail_AudioSource, "LevelFail");
}

void UIManager::Pause() {
    RequestInterstitial("Pause");
    // Game time stays frozen until Resume, which sets the scale to 1 rather than to a remembered
    // value.
    Time::SetTimeScale(0);
    SetActiveIfSet(pauseDialogue, true);
}

void UIManager::Resume() {
    Time::SetTimeScale(1);
    SetActiveIfSet(pauseDialogue, false);
}

void UIManager::Home() {
    RequestInterstitial("Home");
    SetActiveIfSet(loading, true);
    StartRoutine(Wait(std::string(Scenes::MainMenu)));
}

void UIManager::Restart() {
    SetActiveIfSet(loading, true);
    StartRoutine(Wait(std::string(Scenes::GamePlay)));
}

void UIManager::Next() {
    Store* stored = Service<Store>();
    if (!stored) return;
    Store& store = *stored;
    // The new number is stored before the load starts, because every level uses the same GamePlay
    // scene. Restart loads that scene too, but leaves the number alone.
    store.SetInt(Keys::SelectedLevelNumber, store.GetInt(Keys::SelectedLevelNumber) + 1);
    SetActiveIfSet(loading, true);
    RequestInterstitial("Next");
    StartRoutine(Wait(std::string(Scenes::GamePlay)));
}

void UIManager::ShowNoAdsAvailable_Panel() {
    SetActiveIfSet(noAdsAvailablePanel, true);
}

void UIManager::FaderControl() {
    SceneObject* overlay = fader.Get();
    if (!overlay) {
        Log::Error("UIManager.FaderControl: fader is not set");
        return;
    }
    // The overlay is switched on before its Animator is driven. It stays active afterwards; the
    // routine only clears the "Out" flag.
    overlay->SetActive(true);
    Animator* anim = overlay->GetComponent<Animator>();
    if (!anim) {
        Log::Error("UIManager.FaderControl: the fader \"" + overlay->Path() + "\" has no Animator");
        return;
    }
    anim->SetBool("Out", true);
    StartRoutine(Fader_Coroutine(anim));
}

void UIManager::WatchVideoCancelButton() {
    RequestInterstitial("WatchVideoCancelButton");
    // Both offers are closed first so that they do not stay up beside the fail dialogue.
    SetActiveIfSet(timeOverPanel, false);
    SetActiveIfSet(watchVideoPanel, false);
    LevelFail();
}

void UIManager::TaskComplete() {
    StartRoutine(TaskCompletePnlOn());
}

Routine UIManager::Fader_Coroutine(Ref<Animator> anim) {
    co_await Seconds(1.5f);
    // The Animator is held as a Ref and fetched again after the wait, since it may be gone by
    // then.
    if (Animator* a = anim.Get()) a->SetBool("Out", false);
}

// Not a coroutine itself: it returns the loader's routine, and takes the name by value so that it
// can be moved into it.
Routine UIManager::Wait(std::string name) {
    AsyncLoadOptions options;
    options.logLines = true;
    return LoadSceneAsync(*this, std::move(name), std::move(options));
}

Routine UIManager::TaskCompletePnlOn() {
    // Play runs on for a second before the panel appears, and then time is frozen as in Pause.
    co_await Seconds(1);
    SetActiveIfSet(TaskCompletePnl, true);
    Time::SetTimeScale(0);
}

void UIManager::ShowOwnerCaption(std::string_view text) {
    Text* label = ownerCaption.Get();
    if (!label) return;
    label->text.assign(text); // in the label's own buffer: a caption a chase costs no heap
    label->Object().SetActive(true);
    // Each caption takes a new number and passes it to its own hiding routine. If caption 2 comes
    // 2 s after caption 1, the first routine wakes at 3 s, finds 2 instead of 1 and leaves the
    // label alone; the second hides it at 5 s.
    StartRoutine(HideOwnerCaption(++ownerCaptions_));
}

Routine UIManager::HideOwnerCaption(uint64_t shown) {
    co_await Seconds(3);
    // A later caption keeps its own three seconds.
    if (shown == ownerCaptions_)
        if (Text* label = ownerCaption.Get()) label->Object().SetActive(false);
}

void UIManager::Reflect(TypeBuilder<UIManager>& t) {
    t.Field("fader", &UIManager::fader)
        .Field("playerControls", &UIManager::playerControls)
        .Field("objectiveDialogue", &UIManager::objectiveDialogue)
        .Field("timeOverPanel", &UIManager::timeOverPanel)
        .Field("watchVideoPanel", &UIManager::watchVideoPanel)
        .Field("noAdsAvailablePanel", &UIManager::noAdsAvailablePanel)
        .Field("TaskCompletePnl", &UIManager::TaskCompletePnl)
        .Field("wonDialogue", &UIManager::wonDialogue)
        .Field("failDialogue", &UIManager::failDialogue)
        .Field("pauseDialogue", &UIManager::pauseDialogue)
        .Field("loading", &UIManager::loading)
        .Field("tipsPanel", &UIManager::tipsPanel)
        .Field("pickUpHand_BTN", &UIManager::pickUpHand_BTN)
        .Field("dropHand_BTN", &UIManager::dropHand_BTN)
        .Field("performTask_BTN", &UIManager::performTask_BTN)
        .Field("doorOpenClose_BTN", &UIManager::doorOpenClose_BTN)
        .Field("nextButton", &UIManager::nextButton)
        .Field("tipText", &UIManager::tipText)
        .Field("objectiveText", &UIManager::objectiveText)
        .Field("timeText", &UIManager::timeText)
        .Field("goalText", &UIManager::goalText)
        .Field("pauseGoalText", &UIManager::pauseGoalText)
        .Field("ownerCaption", &UIManager::ownerCaption);
    // These operations take no arguments. ShowOwnerCaption, which needs its text, is not among
    // them and is called from code.
    t.Op("LevelComplete", &UIManager::LevelComplete)
        .Op("LevelFail", &UIManager::LevelFail)
        .Op("Pause", &UIManager::Pause)
        .Op("Resume", &UIManager::Resume)
        .Op("Home", &UIManager::Home)
        .Op("Restart", &UIManager::Restart)
        .Op("Next", &UIManager::Next)
        .Op("ShowNoAdsAvailable_Panel", &UIManager::ShowNoAdsAvailable_Panel)
        .Op("FaderControl", &UIManager::FaderControl)
        .Op("WatchVideoCancelButton", &UIManager::WatchVideoCancelButton)
        .Op("TaskComplete", &UIManager::TaskComplete);
}

} // namespace sneak::game
