/*
 * Plays a cut scene chosen by list position on one shared director, points the skip button at it,
 * and passes timeline status on to the player's handler and the HUD. Init has to find the handler
 * before isTimeLine can forward anything; until then isTimeLine logs an error and leaves the HUD
 * alone as well. With InitFromGameManager off, Init runs on the first frame.
 */
#include "game/sequences/TimelineManager.hpp"

#include "game/sequences/GameManager1.hpp"
#include "game/sequences/TimelineHandler.hpp"
#include "game/sequences/UIManager1.hpp"
#include "platform/log/Log.hpp"

#include <string>

namespace sneak::game {

namespace {
// The single-precision constant widened to double, as the skip lands.
constexpr double kManagerSkip = double(0.1f);
} // namespace

void BindSkip(sneak::Button& button, std::function<void()> skip) {
    // Without the clear, each cut scene played would add one more listener to the same button.
    button.onClick.Clear();
    button.onClick.AddListener(std::move(skip));
}

void TimelineManager::OnCreate() {
    JoinSequence(InitFromGameManager);
}

void TimelineManager::OnFirstFrame() {
    if (!InitFromGameManager) Init();
}

void TimelineManager::Init() {
    GameManager1* hub = GameManager1::Instance(GetWorld());
    SceneObject* player = hub ? hub->Player.Get() : nullptr;
    Player = player ? player->GetComponent<TimelineHandler>() : nullptr;
}

void TimelineManager::isTimeLine(bool status) {
    TimelineHandler* handler = Player.Get();
    if (!handler) {
        Log::Error("TimelineManager.isTimeLine: the hub's Player has no TimelineHandler");
        return;
    }
    handler->IsTimeLine(status);
    if (UIManager1* ui = UIManager1::Instance(GetWorld()))
        ui->Focus(status);
    else
        Log::Error("TimelineManager.isTimeLine: no UIManager1");
}

void TimelineManager::PlayFromTimelines(int index) {
    const int count = int(Custscens.size());
    // An index past the end falls back to the last entry: with 2 in the list, 5 becomes 1. An
    // empty list turns index 0 into -1, which the next check rejects together with negative
    // indexes.
    const int i = index < count ? index : count - 1;
    if (i < 0) {
        Log::Error("TimelineManager: no cut scene " + std::to_string(index) + " (" +
                   std::to_string(count) + " in the list); nothing plays");
        return;
    }
    TimelinePlayer* director = playableDirector.Get();
    if (!director) {
        Log::Error("TimelineManager: playableDirector is not set; nothing plays");
        return;
    }
    director->Play(Custscens[size_t(i)].Get());
    if (sneak::Button* skip = SkipButton.Get()) {
        // The listener stays on the button after this call, so it holds a Ref and looks the
        // manager up at click time instead of keeping a raw pointer.
        Ref<TimelineManager> self(this);
        BindSkip(*skip, [self] {
            if (TimelineManager* m = self.Get()) m->SkipCutscene();
        });
    }
}

void TimelineManager::SkipCutscene() {
    // Jumps close to the end instead of stopping: a 10 second timeline goes to about 9.9, leaving
    // its last tenth of a second to play.
    if (TimelinePlayer* director = playableDirector.Get())
        director->SetTime(director->GetDuration() - kManagerSkip);
}

void TimelineManager::Reflect(TypeBuilder<TimelineManager>& t) {
    t.Field("InitFromGameManager", &TimelineManager::InitFromGameManager)
        .Field("SkipButton", &TimelineManager::SkipButton)
        .Field("playableDirector", &TimelineManager::playableDirector)
        .Field("Custscens", &TimelineManager::Custscens)
        .Field("CurrentCutscene", &TimelineManager::CurrentCutscene)
        .Op("isTimeLine", &TimelineManager::isTimeLine)
        .Op("SkipButtonHandler", &TimelineManager::SkipButtonHandler)
        .Op("PlayFromTimelines",
            static_cast<void (TimelineManager::*)(int)>(&TimelineManager::PlayFromTimelines))
        .Op("SkipCutscene", &TimelineManager::SkipCutscene);
}

} // namespace sneak::game
