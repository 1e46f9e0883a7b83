/*
 * Drives the HUD of a sequence scene: it fades the controls, opens and closes panels, types help
 * text and starts scene loads. Enabling joins the tick chain, through which TickUpdate moves the
 * fade a little each time, and disabling leaves it. Focus is the common switch: it sets the fade
 * target and hands the opposite value to the hub's SetControlls. Pause and help text stop the game
 * through the global time scale, so resume or okTextRemove has to follow to let it run on.
 */
#include "game/sequences/UIManager1.hpp"

#include "game/ads/MonetisationScript.hpp"
#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/sequences/ActivityManager.hpp"
#include "game/sequences/GameManager1.hpp"
#include "game/sequences/Strings.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Mathf.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {

// An unset panel is logged under its field name and skipped, so the rest of the calling operation
// still runs.
void SetActiveIfSet(const Ref<SceneObject>& object, bool active, const char* field) {
    if (SceneObject* o = object.Get())
        o->SetActive(active);
    else
        Log::Error(std::string("UIManager1: ") + field + " is not set");
}

// A missing ads object costs only the ad: the caller goes on with its load, pause or panel change.
void RequestInterstitial(const char* operation) {
    if (MonetisationScript* ads = MonetisationScript::instance.Get())
        ads->ShowInterstitial();
    else
        Log::Error(std::string("UIManager1.") + operation +
                   ": no live MonetisationScript; no interstitial");
}

// One 16-bit text unit of a sentence, as the bytes it adds to the label: a character
// beyond the 16-bit plane is two units, and shows whole on its second.
struct Unit {
    std::string bytes;
};

// Splits UTF-8 text into the steps that TypeSentence shows one per frame. The letter a followed by
// an emoji gives three units: the letter, an empty one, and the emoji's four bytes together, so
// the label is not given half a character.
std::vector<Unit> SixteenBitUnits(const std::string& s) {
    std::vector<Unit> out;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0x41 means 1 byte, 0xC3 means 2, 0xE2
        // means 3 and 0xF0 means 4. A stray continuation byte such as 0x80 counts as 1, so the
        // loop still advances.
        size_t len = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 1;
        // A character cut off by the end of the string shrinks to the bytes that are left: a final
        // 0xE2 on its own goes from 3 to 1.
        if (i + len > s.size()) len = s.size() - i;
        // Beyond the 16-bit plane a character is two units, so it takes two frames.
        if (len == 4) out.push_back({});
        out.push_back({s.substr(i, len)});
        i += len;
    }
    return out;
}

} // namespace

UIManager1* UIManager1::Instance(const World& world) {
    return LiveOrFound(world);
}

void UIManager1::OnCreate() {
    JoinSequence(InitFromGameManager);
}

void UIManager1::OnEnable() {
    AddUpdate();
}

void UIManager1::OnDisable() {
    RemoveUpdate();
}

void UIManager1::OnFirstFrame() {
    if (!InitFromGameManager) Init();
}

void UIManager1::Init() {
    gameManager = GameManager1::Instance(GetWorld());
    // Without a Store, CurrentLevel keeps the value it already has, and that value picks the
    // objective.
    if (Store* store = Service<Store>()) CurrentLevel = store->GetInt(Keys::Activity);
    if (Text* label = LevelObjectiveText.Get()) {
        // With three objectives, levels 0 to 2 set the label; 3 or -1 leaves its text as it was
        // and logs an error.
        if (CurrentLevel >= 0 && size_t(CurrentLevel) < LevelObjectives.size())
            label->SetText(LevelObjectives[size_t(CurrentLevel)]);
        else
            Log::Error("UIManager1: no objective for activity " + std::to_string(CurrentLevel));
    }
    // Starting at 0 makes the controls fade in over the next ticks, since HudFader aims for 1
    // while isFocus is false.
    if (CanvasGroup* group = ControlsGroup.Get()) group->SetAlpha(0);
}

void UIManager1::AddUpdate() {
    AddToTickChain(this);
}

void UIManager1::RemoveUpdate() {
    RemoveFromTickChain(this);
}

void UIManager1::TickUpdate() {
    HudFader();
}

float UIManager1::BoolFloat(bool Value, float PositiveValue, float NegativeValue) {
    return Value ? PositiveValue : NegativeValue;
}

void UIManager1::HudFader() {
    CanvasGroup* group = ControlsGroup.Get();
    if (!group) return;
    const float target = BoolFloat(isFocus, 0, 1);
    // The step is the frame time, so a full fade takes one second: 50 ticks at 0.02 s each. With
    // the time scale at 0 the fade stands still.
    group->SetAlpha(MoveTowards(group->alpha, target, Time::DeltaTime()));
}

void UIManager1::Focus(bool focus) {
    isFocus = focus;
    // isFocus is set before the hub is looked up, so the fade follows even when there is no hub.
    if (GameManager1* hub = GameManager1::Instance(GetWorld())) hub->SetControlls(!focus);
}

void UIManager1::MissionComplete() {
    SetActiveIfSet(MissionCompletePanel, true, "MissionCompletePanel");
    Focus(true);
}

void UIManager1::MissionFailed() {
    SetActiveIfSet(MissionFailedPanel, true, "MissionFailedPanel");
    Focus(true);
}

// --- scene loads -------------------------------------------------------------------

void UIManager1::LoadScene(std::string str) {
    // Pause and TimeStop leave the time scale at 0, so the load asks for it to go back to one; the
    // next scene would otherwise begin frozen.
    AsyncLoadOptions options;
    options.loadingPanel = Loading;
    options.timeScaleToOne = true;
    StartRoutine(LoadSceneAsync(*this, std::move(str), options));
}

void UIManager1::Restart() {
    LoadScene(std::string(Scenes::GamePlayCopy));
}

void UIManager1::Next() {
    const ActivityManager* missions = ActivityManager::Instance();
    const Store* store = Service<Store>();
    // With 5 missions, a stored activity of 4 still reloads the gameplay scene and 5 counts as
    // finished. If the manager or the store is missing, or the mission list is empty, the ordinary
    // reload is taken.
    if (missions && store && missions->Count() > 0 &&
        store->GetInt(Keys::Activity) >= int(missions->Count())) {
        // Tested before any panel changes, so that without a final panel the completion panel
        // stays up while the home scene loads.
        if (AllMissionsDonePanel.Get()) {
            SetActiveIfSet(MissionCompletePanel, false, "MissionCompletePanel");
            SetActiveIfSet(AllMissionsDonePanel, true, "AllMissionsDonePanel");
            Log::Info("All missions done");
            return;
        }
        Log::Error("UIManager1.Next: AllMissionsDonePanel is not set; going home");
        Homet();
        return;
    }
    LoadScene(std::string(Scenes::GamePlayCopy));
    RequestInterstitial("Next");
}

void UIManager1::Homet() {
    RequestInterstitial("Homet");
    LoadScene(std::string(Scenes::MainMenu));
}

void UIManager1::ShowAd() {
    RequestInterstitial("ShowAd");
    SetActiveIfSet(TaskCompletePnl, false, "TaskCompletePnl");
}

void UIManager1::pause() {
    RequestInterstitial("pause");
    SetActiveIfSet(pausePanel, true, "pausePanel");
    Time::SetTimeScale(0);
}

// Sets the scale to 1 outright instead of restoring an earlier value, so it also ends a hold made
// by TimeStop.
void UIManager1::resume() {
    SetActiveIfSet(pausePanel, false, "pausePanel");
    Time::SetTimeScale(1);
}

// --- help sentence and tips --------------------------------------------------------

void UIManager1::HelpSentence(Strings* str) {
    SetActiveIfSet(infoPanel, true, "infoPanel");
    if (str)
        StartRoutine(TypeSentence(str->helpSentence));
    else
        Log::Error("UIManager1.HelpSentence: no Strings given");
    // The stop is scheduled even when no Strings was given, so okTextRemove is needed in that case
    // too. The method is named by a string, which has to change along with any rename of TimeStop.
    Invoke("TimeStop", 0.1f);
}

// The sentence is taken by value because the routine goes on after the caller returns; a reference
// could dangle after the first wait.
Routine UIManager1::TypeSentence(std::string sentence) {
    // Frame waits ignore the time scale: typing goes on after TimeStop holds the game.
    for (const Unit& unit : SixteenBitUnits(sentence)) {
        // Appends to whatever the label holds, so okTextRemove has to empty it before another
        // sentence, or the new text follows the old. The label is looked up on each pass because
        // it may go away during a wait.
        if (Text* label = infoText.Get()) label->SetText(label->GetText() + unit.bytes);
        co_await NextFrame();
    }
}

void UIManager1::TimeStop() {
    Time::SetTimeScale(0);
}

void UIManager1::okTextRemove() {
    if (Text* label = infoText.Get()) label->SetText("");
    Time::SetTimeScale(1);
}

void UIManager1::CallTipMethod() {
    // Both delays count from now: the tip appears at 1 second and goes at 3, so it shows for two
    // seconds.
    Invoke("tip", 1);
    Invoke("tipOff", 3);
}

void UIManager1::tip() {
    SetActiveIfSet(tipPanel, true, "tipPanel");
}

void UIManager1::tipOff() {
    SetActiveIfSet(tipPanel, false, "tipPanel");
}

void UIManager1::Reflect(TypeBuilder<UIManager1>& t) {
    t.Field("InitFromGameManager", &UIManager1::InitFromGameManager)
        .Field("ControlsGroup", &UIManager1::ControlsGroup)
        .Field("HUDIndicatorGroup", &UIManager1::HUDIndicatorGroup)
        .Field("RewardCoinsTxt", &UIManager1::RewardCoinsTxt)
        .Field("MissionRewardTxt", &UIManager1::MissionRewardTxt)
        .Field("MissionCompletePanel", &UIManager1::MissionCompletePanel)
        .Field("MissionFailedPanel", &UIManager1::MissionFailedPanel)
        .Field("TaskCompletePnl", &UIManager1::TaskCompletePnl)
        .Field("Loading", &UIManager1::Loading)
        .Field("infoPanel", &UIManager1::infoPanel)
        .Field("infoText", &UIManager1::infoText)
        .Field("pausePanel", &UIManager1::pausePanel)
        .Field("LevelObjectives", &UIManager1::LevelObjectives)
        .Field("LevelObjectiveText", &UIManager1::LevelObjectiveText)
        .Field("CurrentLevel", &UIManager1::CurrentLevel)
        .Field("tipPanel", &UIManager1::tipPanel)
        .Field("AllMissionsDonePanel", &UIManager1::AllMissionsDonePanel)
        .Field("isFocus", &UIManager1::isFocus)
        .Op("MissionComplete", &UIManager1::MissionComplete)
        .Op("MissionFailed", &UIManager1::MissionFailed)
        .Op("Focus", &UIManager1::Focus)
        .Op("LoadScene", &UIManager1::LoadScene)
        .Op("Restart", &UIManager1::Restart)
        .Op("Next", &UIManager1::Next)
        .Op("Homet", &UIManager1::Homet)
        .Op("ShowAd", &UIManager1::ShowAd)
        .Op("pause", &UIManager1::pause)
        .Op("resume", &UIManager1::resume)
        .Op("HelpSentence", &UIManager1::HelpSentence)
        .Op("okTextRemove", &UIManager1::okTextRemove)
        .Op("CallTipMethod", &UIManager1::CallTipMethod)
        .Op("TimeStop", &UIManager1::TimeStop)
        .Op("tip", &UIManager1::tip)
        .Op("tipOff", &UIManager1::tipOff);
}

} // namespace sneak::game
