/*
 * Gathers the children of one parent object as activities, switches them all off, then switches on
 * the one picked by the stored index and keeps its component. Init runs these steps in order;
 * OnFirstFrame calls it only when InitFromGameManager is off. Completion and failure calls are
 * passed on to the kept component and just log an error when there is none. The unlock calls hand
 * a new index to SetCurrentMission and do not switch activities themselves.
 */
#include "game/sequences/ActivityManager.hpp"

#include "game/core/Keys.hpp"
#include "game/core/MissionProgress.hpp"
#include "game/sequences/Activity.hpp"
#include "game/sequences/GameManager1.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

#include <string>

namespace sneak::game {

void ActivityManager::OnCreate() {
    JoinSequence(InitFromGameManager);
}

void ActivityManager::OnFirstFrame() {
    if (!InitFromGameManager) Init();
}

void ActivityManager::Init() {
    // The list has to be filled first, because NextActivity picks from it and stops when it is
    // empty.
    GetActivites();
    NextActivity();
}

void ActivityManager::GetActivites() {
    // Clearing before the parent check keeps a second Init from listing children twice and leaves
    // the list empty when there is no parent.
    Activity.clear();
    SceneObject* parent = Activities.Get();
    if (!parent) {
        Log::Error("ActivityManager: Activities is not set; no activity runs");
        return;
    }
    Activity.reserve(parent->ChildCount());
    for (size_t i = 0; i < parent->ChildCount(); ++i)
        Activity.emplace_back(parent->Child(i));
}

int ActivityManager::SelectedIndex() const {
    const Store* store = Service<Store>();
    const int stored = store ? store->GetInt(Keys::Activity) : 0;
    const int count = int(Activity.size());
    // With five activities 0 to 4 pass as they are, while 5 or -1 gives 4. An empty list would
    // give -1, so callers must rule that out first, as NextActivity does.
    if (stored >= 0 && stored < count) return stored;
    const int last = count - 1;
    Log::Error("ActivityManager: \"Activity\" is " + std::to_string(stored) + " but there are " +
               std::to_string(count) + " activities; running activity " + std::to_string(last));
    return last;
}

void ActivityManager::NextActivity() {
    for (const auto& a : Activity)
        if (SceneObject* o = a.Get()) o->SetActive(false);
    // Reset before the early returns below, so a failed selection cannot leave the previous
    // activity receiving complete and failed calls.
    currentActivity = nullptr;
    if (Activity.empty()) {
        Log::Error("ActivityManager: no activities to run");
        return;
    }
    const int index = SelectedIndex();
    SceneObject* selected = Activity[size_t(index)].Get();
    if (!selected) {
        Log::Error("ActivityManager: activity " + std::to_string(index) + " is gone");
        return;
    }
    selected->SetActive(true);
    // The game:: prefix is needed because the member list named Activity hides the class here.
    // Without the component the object stays switched on, but later complete and failed calls only
    // log.
    currentActivity = selected->GetComponent<game::Activity>();
    if (!currentActivity)
        Log::Error("ActivityManager: \"" + selected->Path() + "\" has no Activity component");
}

void ActivityManager::CurrentActivityComplete() {
    if (game::Activity* a = currentActivity.Get())
        a->ActivityComplete();
    else
        Log::Error("ActivityManager.CurrentActivityComplete: no current activity");
}

void ActivityManager::CurrentActivityFailed() {
    if (game::Activity* a = currentActivity.Get())
        a->ActivityFailed();
    else
        Log::Error("ActivityManager.CurrentActivityFailed: no current activity");
}

void ActivityManager::NexActivityUnlock() {
    // No upper limit is applied: with five activities, 4 still passes 5 on. SelectedIndex is what
    // copes with an index past the end.
    if (Store* store = Service<Store>())
        SetCurrentMission(*store, store->GetInt(Keys::Activity) + 1);
}

void ActivityManager::NexActivityUnlock(int i) {
    if (Store* store = Service<Store>()) SetCurrentMission(*store, i);
}

void ActivityManager::Reflect(TypeBuilder<ActivityManager>& t) {
    t.Field("InitFromGameManager", &ActivityManager::InitFromGameManager)
        .Field("Activities", &ActivityManager::Activities)
        .Field("Activity", &ActivityManager::Activity)
        .Op("NextActivity", &ActivityManager::NextActivity)
        .Op("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete)
        .Op("CurrentActivityFailed", &ActivityManager::CurrentActivityFailed)
        .Op("NexActivityUnlock",
            static_cast<void (ActivityManager::*)()>(&ActivityManager::NexActivityUnlock))
        .Op("NexActivityUnlock",
            static_cast<void (ActivityManager::*)(int)>(&ActivityManager::NexActivityUnlock));
}

} // namespace sneak::game
