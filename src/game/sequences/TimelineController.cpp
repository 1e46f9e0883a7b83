/*
 * Starts cut scenes by two routes: Play asks the shared TimelineManager, while PlayThisTimeline
 * drives a given player directly and remembers it. SkipCutscene acts on the remembered player and
 * does nothing while that reference is empty.
 */
#include "game/sequences/TimelineController.hpp"

#include "platform/log/Log.hpp"

namespace sneak::game {

namespace {
// The single-precision constant widened to double, as the skip lands.
constexpr double kControllerSkip = double(0.2f);
} // namespace

void TimelineController::Play() {
    if (TimelineManager* m = TimelineManager::Instance())
        m->PlayFromTimelines(int(Cutscene));
    else
        Log::Error("TimelineController.Play: no TimelineManager");
}

void TimelineController::PlayThisTimeline(TimelinePlayer* playable) {
    if (!playable) {
        Log::Error("TimelineController.PlayThisTimeline: no timeline player given");
        return;
    }
    playable->Play(OverideThisTimeline.Get());
    playableDirector = playable;
    if (sneak::Button* skip = SkipButton.Get()) {
        // The handler captures a Ref instead of a plain this, so a press after the controller is
        // gone finds null and does nothing.
        Ref<TimelineController> self(this);
        BindSkip(*skip, [self] {
            if (TimelineController* c = self.Get()) c->SkipCutscene();
        });
    } else {
        Log::Error("NoSkipButtton");
    }
}

void TimelineController::SkipCutscene() {
    if (TimelinePlayer* director = playableDirector.Get())
        director->SetTime(director->GetDuration() - kControllerSkip);
}

void TimelineController::Reflect(TypeBuilder<TimelineController>& t) {
    t.Field("Cutscene", &TimelineController::Cutscene)
        .Field("OverideThisTimeline", &TimelineController::OverideThisTimeline)
        .Field("SkipButton", &TimelineController::SkipButton)
        .Field("playableDirector", &TimelineController::playableDirector)
        .Op("Play", &TimelineController::Play)
        .Op("PlayThisTimeline", &TimelineController::PlayThisTimeline)
        .Op("SkipCutscene", &TimelineController::SkipCutscene);
}

} // namespace sneak::game
