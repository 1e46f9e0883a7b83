/*
 * Runs one mission from placing the player to reporting its outcome. Waking the object places the
 * player and starts a delayed OnInit; completion or failure then shows the matching screen before
 * invoking its callbacks. The stored Pos value decides the starting place and is cleared on
 * completion.
 */
#include "game/sequences/Activity.hpp"

#include "game/core/Keys.hpp"
#include "game/sequences/GameManager1.hpp"
#include "game/sequences/UIManager1.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

namespace sneak::game {

void Activity::OnCreate() {
    StoreInstanceIfNone();
    // Every activity sleeps until the manager wakes the selected one.
    Object().SetActive(false);
}

void Activity::OnEnable() {
    // Kept for the outcome methods, which show their screens through it.
    UI = UIManager1::Instance(GetWorld());
    const Store* store = Service<Store>();
    const bool reward = store && store->GetInt(Keys::Pos) != 0;
    // The initial position is used only when it is set and Pos is 0; otherwise the player starts
    // at the reward position.
    SceneObject* start =
        PlayerInitPosition && !reward ? PlayerInitPosition.Get() : playerPosReward.Get();
    if (GameManager1* hub = GameManager1::Instance(GetWorld()))
        hub->SetPlayerPosition(start);
    else
        Log::Error("Activity \"" + Object().Path() + "\": no GameManager1 to place the player");
    StartRoutine(OnActivityInitIEnumerator(OnInitDelayTimer));
}

void Activity::OnActivityInit() {
    StartRoutine(OnActivityInitIEnumerator(OnInitDelayTimer));
}

Routine Activity::OnActivityInitIEnumerator(float timer) {
    co_await Seconds(timer);
    OnInit.Invoke();
}

void Activity::ActivityComplete(float delay) {
    StartRoutine(OnComlpleteIEnumerator(delay));
}

Routine Activity::OnComlpleteIEnumerator(float delay) {
    co_await Seconds(delay);
    // Ends in the overload without a delay, so both ways of completing share one path.
    ActivityComplete();
}

void Activity::ActivityComplete() {
    if (UIManager1* ui = UI.Get())
        ui->MissionComplete();
    else
        Log::Error("Activity \"" + Object().Path() + "\": no UIManager1 to show completion");
    // Cleared before the callbacks run, so that whatever they start already sees the normal
    // starting place.
    if (Store* store = Service<Store>()) store->SetInt(Keys::Pos, 0);
    OnComplete.Invoke();
}

void Activity::ActivityFailed() {
    if (UIManager1* ui = UI.Get())
        ui->MissionFailed();
    else
        Log::Error("Activity \"" + Object().Path() + "\": no UIManager1 to show failure");
    // Pos is left as it was, unlike on completion, so a retry starts from the same place.
    OnFailed.Invoke();
}

void Activity::Reflect(TypeBuilder<Activity>& t) {
    t.Field("PlayerInitPosition", &Activity::PlayerInitPosition)
        .Field("playerPosReward", &Activity::playerPosReward)
        .Field("Cash", &Activity::Cash)
        .Field("OnInitDelayTimer", &Activity::OnInitDelayTimer)
        .Field("OnCompleteDelayTimer", &Activity::OnCompleteDelayTimer)
        .Field("OnInit", &Activity::OnInit)
        .Field("OnComplete", &Activity::OnComplete)
        .Field("OnFailed", &Activity::OnFailed)
        .Op("OnActivityInit", &Activity::OnActivityInit)
        .Op("ActivityComplete", static_cast<void (Activity::*)(float)>(&Activity::ActivityComplete))
        .Op("ActivityComplete", static_cast<void (Activity::*)()>(&Activity::ActivityComplete))
        .Op("ActivityFailed", &Activity::ActivityFailed);
}

} // namespace sneak::game
